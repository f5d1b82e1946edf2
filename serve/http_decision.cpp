#include "serve/http_decision.h"

#include "serve/byte_range.h"
#include "serve/index_page.h"
#include "serve/url_text.h"

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Compares in time that does not depend on where the texts first differ, so the token cannot
// be guessed byte by byte from the answer's timing.
bool SameSecret(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char differ = 0;
  for (size_t i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
  return differ == 0;
}

bool IsIpLiteral(const std::string& name) {
  if (name.size() > 2 && name.front() == '[' && name.back() == ']') return true;
  if (name.empty()) return false;
  for (char c : name)
    if (!(c == '.' || (c >= '0' && c <= '9'))) return false;
  return true;
}

// A Host header names the listening address or localhost, with our port or none, so that a web
// page whose own name was pointed at this machine (DNS rebinding) is turned away.
bool HostFits(const ServedSite& site, const std::string& header) {
  std::string host = Lower(header), name = host, port;
  size_t colon = host.rfind(':');
  if (colon != std::string::npos && host.find(']', colon) == std::string::npos) {
    name = host.substr(0, colon);
    port = host.substr(colon + 1);
    if (port != std::to_string(site.port)) return false;
  }
  if (name == "localhost") return true;
  for (const auto& allowed : site.hostNames)
    if (name == allowed) return true;
  return site.anyAddressHost && IsIpLiteral(name);
}

Answer Refusal(unsigned status, bool close) {
  static const struct { unsigned status; const char* text; } kTexts[] = {
      {400, "bad request"}, {404, "not found"}, {405, "method not allowed"},
      {421, "misdirected request"}, {431, "request header fields too large"}, {501, "not implemented"},
  };
  Answer answer;
  answer.status = status;
  answer.close = close;
  answer.body = BodyKind::kPage;
  for (const auto& entry : kTexts)
    if (entry.status == status) answer.page = std::string(entry.text) + "\n";
  answer.headers = {{"Content-Type", "text/plain; charset=utf-8"},
                    {"Content-Length", std::to_string(answer.page.size())}};
  if (status == 405) answer.headers.push_back({"Allow", "GET, HEAD"});
  return answer;
}

Answer PageAnswer(const ServedSite& site) {
  Answer answer;
  answer.status = 200;
  answer.body = BodyKind::kPage;
  answer.page = IndexPage(site);
  answer.headers = {{"Content-Type", "text/html; charset=utf-8"},
                    {"Content-Length", std::to_string(answer.page.size())}};
  return answer;
}

// If-Range holds an entity tag or a date; the range stands only when it names what we serve.
bool RangeStillApplies(const ServedFile& file, const RequestHead& request) {
  if (!request.hasIfRange) return true;
  return request.ifRange == file.etag || request.ifRange == file.lastModified;
}

Answer FileAnswer(const ServedSite& site, size_t index, const RequestHead& request) {
  const ServedFile& file = site.files[index];
  ByteRange range;
  if (request.hasRange && RangeStillApplies(file, request)) range = ParseRange(request.range, file.size);
  Answer answer;
  answer.file = index;
  answer.namesFile = true;
  answer.headers = {{"Accept-Ranges", "bytes"}, {"Content-Type", file.contentType},
                    {"Last-Modified", file.lastModified}, {"ETag", file.etag}};
  if (range.kind == RangeKind::kUnsatisfiable) {
    answer.status = 416;
    answer.headers.push_back({"Content-Range", "bytes */" + std::to_string(file.size)});
    answer.headers.push_back({"Content-Length", "0"});
    return answer;
  }
  answer.body = BodyKind::kFile;
  answer.first = range.kind == RangeKind::kPart ? range.first : 0;
  answer.length = range.kind == RangeKind::kPart ? range.length : file.size;
  answer.status = range.kind == RangeKind::kPart ? 206 : 200;
  if (range.kind == RangeKind::kPart)
    answer.headers.push_back({"Content-Range", "bytes " + std::to_string(answer.first) + "-" +
                                                   std::to_string(answer.first + answer.length - 1) + "/" +
                                                   std::to_string(file.size)});
  answer.headers.push_back({"Content-Length", std::to_string(answer.length)});
  return answer;
}

// The path after "/TOKEN": "" or "/" is the index, "/NAME" a file; anything else is not found.
Answer Route(const ServedSite& site, const RequestHead& request) {
  std::string path = request.target.substr(0, request.target.find('?'));
  size_t tokenEnd = path.find('/', 1);
  std::string token = path.substr(path.empty() ? 0 : 1, tokenEnd == std::string::npos ? std::string::npos : tokenEnd - 1);
  if (path.empty() || path[0] != '/' || !SameSecret(token, site.token)) return Refusal(404, false);
  std::string rest = tokenEnd == std::string::npos ? std::string() : path.substr(tokenEnd + 1);
  Answer answer = Refusal(404, false);
  std::string name;
  if (rest.empty()) {
    answer = PageAnswer(site);
  } else if (PercentDecode(rest, &name)) {
    for (size_t i = 0; i < site.files.size(); ++i) {
      if (site.files[i].name != name) continue;
      if (!site.files[i].gone) answer = FileAnswer(site, i, request);
      answer.file = i;
      answer.namesFile = true;
    }
  }
  answer.tokenPresented = true;
  return answer;
}

// Nothing we send may be kept by a browser's cache (the plain video would stay on its disk) or
// run as another type than the one named.
void AddEveryAnswersHeaders(Answer* answer) {
  answer->headers.push_back({"Cache-Control", "no-store"});
  answer->headers.push_back({"X-Content-Type-Options", "nosniff"});
}

Answer Answered(const ServedSite& site, const RequestHead& request) {
  if (request.parse == RequestParse::kTooLarge) return Refusal(431, true);
  if (request.parse == RequestParse::kMalformed) return Refusal(400, true);
  if (request.repeatedHost) return Refusal(400, true);
  if (!request.hasHost && request.version >= 11) return Refusal(400, true);
  // A body we would not read: the connection ends so that it is not taken for the next request.
  if (request.hasTransferEncoding) return Refusal(501, true);
  if (request.hasHost && !HostFits(site, request.host)) return Refusal(421, true);
  if (request.method != "GET" && request.method != "HEAD") return Refusal(405, false);
  Answer answer = Route(site, request);
  if (request.method == "HEAD") answer.body = BodyKind::kNone;
  return answer;
}

}  // namespace

const std::string* Answer::Header(const std::string& name) const {
  for (const auto& header : headers)
    if (Lower(header.first) == Lower(name)) return &header.second;
  return nullptr;
}

Answer Decide(const ServedSite& site, const RequestHead& request) {
  Answer answer = Answered(site, request);
  AddEveryAnswersHeaders(&answer);
  return answer;
}
