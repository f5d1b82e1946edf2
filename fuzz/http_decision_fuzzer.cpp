// Fuzz target: zlv serve's request decision. The input is a request head's parts separated by
// NUL bytes (method, target, Host, Range, If-Range, then flags), each as it could arrive. Besides
// crashes and sanitizer reports, an answer that breaks HTTP's promises is a finding: bytes
// outside the file, a Content-Length that differs from the body, a file named without the token.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "serve/byte_range.h"
#include "serve/http_decision.h"

using fuzz::Require;

namespace {

const char kToken[] = "00112233445566778899aabbccddeeff";

ServedSite Site() {
  ServedSite site;
  site.token = kToken;
  site.port = 8080;
  site.hostNames = {"127.0.0.1"};
  site.files = {{"a.mp4", 1000, "video/mp4", "\"e\"", "Thu, 01 Jan 1970 00:00:00 GMT"},
                {"empty", 0, "application/octet-stream", "\"f\"", "Thu, 01 Jan 1970 00:00:00 GMT"},
                {"big", UINT64_MAX - 1, "application/octet-stream", "\"g\"", "Thu, 01 Jan 1970 00:00:00 GMT"}};
  return site;
}

std::vector<std::string> Parts(const uint8_t* data, size_t size) {
  std::vector<std::string> parts(6);
  size_t part = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && part + 1 < parts.size()) ++part;
    else parts[part] += static_cast<char>(data[i]);
  }
  return parts;
}

void RequireSound(const ServedSite& site, const RequestHead& request, const Answer& answer) {
  const std::string* length = answer.Header("Content-Length");
  Require(length != nullptr, "every answer has a Content-Length");
  if (answer.body == BodyKind::kPage) Require(*length == std::to_string(answer.page.size()), "page length");
  if (answer.status == 200 || answer.status == 206) {
    Require(request.target.compare(0, 33, std::string("/") + kToken) == 0, "served only under the token");
    Require(request.method == "GET" || request.method == "HEAD", "served only to GET and HEAD");
  }
  if (answer.body != BodyKind::kFile && !(answer.body == BodyKind::kNone && request.method == "HEAD")) return;
  if (answer.Header("ETag") == nullptr) return;  // the index page
  const ServedFile& file = site.files[answer.file];
  Require(answer.first <= file.size && answer.length <= file.size - answer.first, "the range lies in the file");
  Require(*length == std::to_string(answer.status == 416 ? 0 : answer.length), "file length");
  Require(answer.status != 206 || answer.length > 0, "a part is never empty");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ServedSite site = Site();
  std::vector<std::string> parts = Parts(data, size);
  RequestHead request;
  request.method = parts[0];
  request.target = parts[1];
  request.hasHost = !parts[2].empty() || (parts[5].size() > 0 && (parts[5][0] & 1));
  request.host = parts[2];
  request.hasRange = !parts[3].empty();
  request.range = parts[3];
  request.hasIfRange = !parts[4].empty();
  request.ifRange = parts[4];
  if (parts[5].size() > 1) request.parse = static_cast<RequestParse>(parts[5][1] % 3);
  if (parts[5].size() > 2) request.version = parts[5][2] & 1 ? 10 : 11;
  Answer answer = Decide(site, request);
  RequireSound(site, request, answer);
  for (uint64_t fileSize : {uint64_t(0), uint64_t(1), uint64_t(1000), UINT64_MAX}) {
    ByteRange range = ParseRange(parts[3], fileSize);
    if (range.kind == RangeKind::kPart)
      Require(range.length > 0 && range.first < fileSize && range.length <= fileSize - range.first,
              "a parsed range lies in the file");
  }
  return 0;
}
