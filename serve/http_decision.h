#pragma once
// What zlv serve answers to one request, decided before a byte is sent and without any socket:
// the status, the headers, and which bytes of which file (or which page) make the body. The
// session loop (serve/http_server.cpp) only reads requests, asks Decide and writes what it says.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ServedFile {
  std::string name;          // the stored name as it appears after the token, UTF-8, not encoded
  uint64_t size = 0;         // plain size
  std::string contentType;
  std::string etag;          // strong, with its quotes
  std::string lastModified;  // an HTTP date
  bool gone = false;         // it changed and can no longer be served: not found until it can again
};

struct ServedSite {
  std::string token;                   // the secret first path segment
  std::vector<ServedFile> files;
  std::vector<std::string> hostNames;  // what Host may name besides localhost (lower case, IPv6 in brackets)
  bool anyAddressHost = false;         // listening on every address: any IP literal is a fitting Host
  uint16_t port = 0;
};

enum class RequestParse { kOk, kTooLarge, kMalformed };

// The parts of a request that the answer depends on. has* tells an absent header from an empty one.
struct RequestHead {
  RequestParse parse = RequestParse::kOk;
  std::string method;
  std::string target;
  int version = 11;  // 10 or 11
  bool hasHost = false;
  bool repeatedHost = false;       // more than one Host header: which one counts is ambiguous
  std::string host;
  bool hasTransferEncoding = false;  // never sent by a player; a body we do not read would follow
  bool hasRange = false;
  std::string range;
  bool hasIfRange = false;
  std::string ifRange;
};

enum class BodyKind { kNone, kFile, kPage };

struct Answer {
  unsigned status = 500;
  std::vector<std::pair<std::string, std::string>> headers;  // Content-Length included
  BodyKind body = BodyKind::kNone;
  size_t file = 0;     // kFile: index into ServedSite::files
  uint64_t first = 0;  // kFile: the byte range [first, first + length)
  uint64_t length = 0;
  std::string page;    // kPage: the whole body
  bool close = false;  // the connection must end after this answer
  bool tokenPresented = false;  // the target began with the token: the client holds a link
  bool namesFile = false;       // an answer for ServedSite::files[file], 404 when it is gone

  const std::string* Header(const std::string& name) const;
};

Answer Decide(const ServedSite& site, const RequestHead& request);
