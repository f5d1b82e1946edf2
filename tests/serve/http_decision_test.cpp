// The request decision of zlv serve as a table: request in, status, headers and byte range out.
#include "serve/http_decision.h"

#include <gtest/gtest.h>

#include "serve/byte_range.h"
#include "serve/url_text.h"

namespace {

// The length matters: tests below skip 33 characters, a slash and these 32, and build near misses
// of 31 and 33.
constexpr char kToken[] = "0123456789abcdef0123456789abcdef";

// The tests rely on the order of the files: 0 has a plain name and 1000 bytes, 1 is empty and its
// name has a space, a # and a non-ASCII letter, which a URL must escape.
ServedSite Site() {
  ServedSite site;
  site.token = kToken;
  site.port = 8080;
  site.hostNames = {"127.0.0.1"};
  site.files = {{"film.mp4", 1000, "video/mp4", "\"3e8-5f-ab\"", "Sun, 06 Nov 1994 08:49:37 GMT"},
                {"a b#é.webm", 0, "video/webm", "\"0-1-cd\"", "Thu, 01 Jan 1970 00:00:01 GMT"}};
  return site;
}

// A request that is accepted as it stands; tests spoil fields of it, so a refusal can be traced to
// what they changed.
RequestHead Get(const std::string& target) {
  RequestHead request;
  request.method = "GET";
  request.target = target;
  request.hasHost = true;
  request.host = "127.0.0.1:8080";
  return request;
}

// hasRange is set apart from the text, so an empty range still counts as a header that was sent.
RequestHead Ranged(const std::string& range, const std::string& target = std::string("/") + kToken + "/film.mp4") {
  RequestHead request = Get(target);
  request.hasRange = true;
  request.range = range;
  return request;
}

// Turns a missing header into the text (none), so that a table can expect absence like any other
// value.
std::string HeaderOf(const Answer& answer, const char* name) {
  const std::string* value = answer.Header(name);
  return value ? *value : "(none)";
}

struct RangeCase {
  const char* range;
  unsigned status;
  uint64_t first, length;
  const char* contentRange;
};

// Both ends of a range are inclusive, so 0-99 is 100 bytes, and a suffix counts from the end: -10
// of 1000 starts at 990. An end past the file is cut to 999. A well-formed range with no byte in
// the file gives 416, while one that is malformed, reversed, in another unit or in several parts
// is ignored and the whole file is sent with 200.
TEST(HttpDecision, RangesOfEveryForm) {
  // The 23-digit numbers do not fit in 64 bits and must not wrap round to a small offset: as a
  // start they lie past the end, as an end they are cut to the file's size.
  const RangeCase cases[] = {
      {"bytes=0-99", 206, 0, 100, "bytes 0-99/1000"},
      {"bytes=0-0", 206, 0, 1, "bytes 0-0/1000"},
      {"bytes=999-999", 206, 999, 1, "bytes 999-999/1000"},
      {"bytes=500-", 206, 500, 500, "bytes 500-999/1000"},
      {"bytes=990-5000", 206, 990, 10, "bytes 990-999/1000"},
      {"bytes=-10", 206, 990, 10, "bytes 990-999/1000"},
      {"bytes=-5000", 206, 0, 1000, "bytes 0-999/1000"},
      {"Bytes=10-19 ", 206, 10, 10, "bytes 10-19/1000"},
      {"bytes=1000-", 416, 0, 0, "bytes */1000"},
      {"bytes=1000-2000", 416, 0, 0, "bytes */1000"},
      {"bytes=99999999999999999999999-", 416, 0, 0, "bytes */1000"},
      {"bytes=-0", 416, 0, 0, "bytes */1000"},
      {"bytes=0-99999999999999999999999", 206, 0, 1000, "bytes 0-999/1000"},
      {"bytes=20-10", 200, 0, 1000, "(none)"},
      {"bytes=abc", 200, 0, 1000, "(none)"},
      {"bytes=-", 200, 0, 1000, "(none)"},
      {"bytes=1-2-3", 200, 0, 1000, "(none)"},
      {"items=0-10", 200, 0, 1000, "(none)"},
      {"", 200, 0, 1000, "(none)"},
      {"bytes=0-1,5-6", 200, 0, 1000, "(none)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    Answer answer = Decide(Site(), Ranged(c.range));
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(HeaderOf(answer, "Content-Range"), c.contentRange);
    EXPECT_EQ(HeaderOf(answer, "Accept-Ranges"), "bytes");
    // With 416 there is no body, so first and length are not compared.
    if (c.status == 416) {
      EXPECT_EQ(answer.body, BodyKind::kNone);
      EXPECT_EQ(HeaderOf(answer, "Content-Length"), "0");
      continue;
    }
    EXPECT_EQ(answer.body, BodyKind::kFile);
    EXPECT_EQ(answer.first, c.first);
    EXPECT_EQ(answer.length, c.length);
    EXPECT_EQ(HeaderOf(answer, "Content-Length"), std::to_string(c.length));
  }
}

TEST(HttpDecision, WholeFileHeadersAndHead) {
  Answer whole = Decide(Site(), Get(std::string("/") + kToken + "/film.mp4"));
  EXPECT_EQ(whole.status, 200u);
  EXPECT_EQ(whole.body, BodyKind::kFile);
  EXPECT_EQ(HeaderOf(whole, "Content-Length"), "1000");
  EXPECT_EQ(HeaderOf(whole, "Content-Type"), "video/mp4");
  EXPECT_EQ(HeaderOf(whole, "ETag"), "\"3e8-5f-ab\"");
  EXPECT_EQ(HeaderOf(whole, "Last-Modified"), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_FALSE(whole.close);

  // HEAD gets the status and length the same GET would get, here 206 and 10, but no body.
  RequestHead head = Ranged("bytes=-10");
  head.method = "HEAD";
  Answer headAnswer = Decide(Site(), head);
  EXPECT_EQ(headAnswer.status, 206u);
  EXPECT_EQ(headAnswer.body, BodyKind::kNone);
  EXPECT_EQ(HeaderOf(headAnswer, "Content-Length"), "10");
}

// If-Range keeps a client from joining parts of two versions: unless it matches, the range is
// dropped and the whole file is sent. A weak tag does not match even with the same text, and a
// date later than Last-Modified fails too, so dates must be equal, not merely recent enough.
TEST(HttpDecision, IfRangeHonoursTheRangeOnlyForWhatIsServed) {
  const struct { const char* ifRange; unsigned status; } cases[] = {
      {"\"3e8-5f-ab\"", 206},
      {"Sun, 06 Nov 1994 08:49:37 GMT", 206},
      {"\"3e8-5f-00\"", 200},
      {"W/\"3e8-5f-ab\"", 200},
      {"Mon, 07 Nov 1994 08:49:37 GMT", 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ifRange);
    RequestHead request = Ranged("bytes=0-9");
    request.hasIfRange = true;
    request.ifRange = c.ifRange;
    Answer answer = Decide(Site(), request);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.length, c.status == 206 ? 10u : 1000u);
  }
}

// An empty file has no first byte, so even 0- and -1 cannot be met; without a range it is an
// ordinary 200 of length 0.
TEST(HttpDecision, EmptyFileServesWholeAndRefusesEveryRange) {
  std::string target = std::string("/") + kToken + "/" + PercentEncode("a b#é.webm");
  EXPECT_EQ(target.substr(33), "/a%20b%23%C3%A9.webm");
  Answer whole = Decide(Site(), Get(target));
  EXPECT_EQ(whole.status, 200u);
  EXPECT_EQ(whole.length, 0u);
  for (const char* range : {"bytes=0-", "bytes=-1", "bytes=0-0"}) {
    SCOPED_TRACE(range);
    Answer answer = Decide(Site(), Ranged(range, target));
    EXPECT_EQ(answer.status, 416u);
    EXPECT_EQ(HeaderOf(answer, "Content-Range"), "bytes */0");
  }
}

TEST(HttpDecision, TargetsOutsideTheTokenAreNotFound) {
  std::string token = kToken;
  // A query is dropped and escapes are decoded, so film%2Emp4 is found. Dot segments are not
  // resolved, a trailing slash makes another name, and a NUL or a cut-off escape finds nothing. An
  // absolute URL is not found even when it names this server.
  const struct { std::string target; unsigned status; } cases[] = {
      {"/" + token + "/", 200},
      {"/" + token, 200},
      {"/" + token + "/film.mp4?t=3", 200},
      {"/" + token + "/film%2Emp4", 200},
      {"/", 404},
      {"/film.mp4", 404},
      {"/" + token.substr(0, 31) + "/film.mp4", 404},
      {"/" + token + "0/film.mp4", 404},
      {"/" + std::string(32, '0') + "/film.mp4", 404},
      {"/" + token + "/other.mp4", 404},
      {"/" + token + "/film.mp4/", 404},
      {"/" + token + "/../" + token + "/film.mp4", 404},
      {"/" + token + "/film.mp4%00", 404},
      {"/" + token + "/film.mp%4", 404},
      {"*", 404},
      {"", 404},
      {"http://127.0.0.1:8080/" + token + "/film.mp4", 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    Answer answer = Decide(Site(), Get(c.target));
    EXPECT_EQ(answer.status, c.status);
    if (c.status == 404) {
      EXPECT_EQ(answer.page, "not found\n");  // the same words whether or not a file is there
      EXPECT_EQ(answer.Header("ETag"), nullptr);
    }
  }
}

// A file whose container changed and no longer opens with the key it was served with is not
// found, and still named, so that the server looks at it again at the next request.
TEST(HttpDecision, AGoneFileIsNotFoundUntilItIsBack) {
  ServedSite site = Site();
  site.files[0].gone = true;
  // The ranged request shows that the gone flag outweighs a range that would otherwise give 206.
  for (RequestHead request : {Get(std::string("/") + kToken + "/film.mp4"), Ranged("bytes=0-9")}) {
    Answer answer = Decide(site, request);
    EXPECT_EQ(answer.status, 404u);
    EXPECT_EQ(answer.body, BodyKind::kPage);
    EXPECT_EQ(answer.Header("ETag"), nullptr);
    // namesFile is needed beside file, because 0 is itself a valid index.
    EXPECT_TRUE(answer.namesFile);
    EXPECT_EQ(answer.file, 0u);
  }
  EXPECT_EQ(Decide(Site(), Ranged("bytes=0-9")).status, 206u);
}

TEST(HttpDecision, IndexPageListsEveryFileEscaped) {
  ServedSite site = Site();
  // The name must turn up in two forms: with HTML entities where it is shown as text, and
  // percent-encoded where it is part of an address.
  site.files[1].name = "<b>&x\".mkv";
  Answer page = Decide(site, Get(std::string("/") + kToken + "/"));
  EXPECT_EQ(HeaderOf(page, "Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(HeaderOf(page, "Content-Length"), std::to_string(page.page.size()));
  EXPECT_NE(page.page.find(std::string("src=\"/") + kToken + "/film.mp4\""), std::string::npos);
  EXPECT_NE(page.page.find("&lt;b&gt;&amp;x&quot;.mkv"), std::string::npos);
  EXPECT_NE(page.page.find("%3Cb%3E%26x%22.mkv"), std::string::npos);
  EXPECT_EQ(page.page.find("<b>"), std::string::npos);
  EXPECT_NE(page.page.find("1000 bytes"), std::string::npos);
  EXPECT_NE(page.page.find("<video"), std::string::npos);
  EXPECT_EQ(page.page.find("<script"), std::string::npos);
}

// Host carries the name the browser was asked for, so a foreign name that merely resolves to this
// machine gets 421. The port may be left out, but a given one must be the site's, and a colon with
// nothing after it is refused. Case does not matter, and localhost passes without being listed.
TEST(HttpDecision, HostMustNameThisServer) {
  ServedSite everywhere = Site();
  everywhere.hostNames = {"0.0.0.0"};
  // When the server listens on any address, its list cannot name the one a client used, so literal
  // IP addresses pass; foreign names and wrong ports still do not.
  everywhere.anyAddressHost = true;
  const struct { const char* host; bool fits, fitsEverywhere; } cases[] = {
      {"127.0.0.1:8080", true, true},    {"127.0.0.1", true, true},       {"LocalHost:8080", true, true},
      {"localhost", true, true},        {"127.0.0.1:8081", false, false}, {"evil.example", false, false},
      {"evil.example:8080", false, false}, {"localhost.evil.example:8080", false, false},
      {"192.168.1.20:8080", false, true}, {"[::1]:8080", false, true},    {"", false, false},
      {"127.0.0.1:", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    RequestHead request = Get(std::string("/") + kToken + "/film.mp4");
    request.host = c.host;
    EXPECT_EQ(Decide(Site(), request).status, c.fits ? 200u : 421u);
    EXPECT_EQ(Decide(everywhere, request).status, c.fitsEverywhere ? 200u : 421u);
  }
}

TEST(HttpDecision, RefusalsComeBeforeAnyLookUp) {
  std::string file = std::string("/") + kToken + "/film.mp4";
  // These requests all aim at a file that exists, so no refusal can be a 404 in disguise.
  RequestHead post = Get(file), noHost = Get(file), oldNoHost = Get(file), tooLarge = Get(file),
              malformed = Get(file), evilPost = Get(file), twoHosts = Get(file), chunked = Get(file);
  post.method = "POST";
  noHost.hasHost = false;
  oldNoHost.hasHost = false;
  // HTTP/1.1 requires a Host header and 1.0 does not, so the same request passes here.
  oldNoHost.version = 10;
  tooLarge.parse = RequestParse::kTooLarge;
  malformed.parse = RequestParse::kMalformed;
  evilPost.method = "DELETE";
  // Wrong in two ways at once: the answer is 421 and not 405, so Host is judged before the method.
  evilPost.host = "evil.example";
  twoHosts.repeatedHost = true;
  chunked.hasTransferEncoding = true;
  const struct { const char* what; RequestHead request; unsigned status; bool close; } cases[] = {
      {"POST", post, 405, false},          {"no Host in 1.1", noHost, 400, true},
      {"no Host in 1.0", oldNoHost, 200, false}, {"oversized header", tooLarge, 431, true},
      {"malformed", malformed, 400, true}, {"bad Host first", evilPost, 421, true},
      {"two Host headers", twoHosts, 400, true}, {"Transfer-Encoding", chunked, 501, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Answer answer = Decide(Site(), c.request);
    EXPECT_EQ(answer.status, c.status);
    // After a malformed head or a body in a transfer coding, the start of the next request is
    // uncertain, so the connection must not be reused.
    EXPECT_EQ(answer.close, c.close);
    if (c.status != 200) {
      EXPECT_EQ(answer.body, BodyKind::kPage);
      EXPECT_EQ(answer.Header("Content-Range"), nullptr);
    }
  }
  EXPECT_EQ(HeaderOf(Decide(Site(), post), "Allow"), "GET, HEAD");
}

// A browser must keep nothing it was sent on its disk, and read nothing as another type.
TEST(HttpDecision, EveryAnswerForbidsCachingAndSniffing) {
  std::string file = std::string("/") + kToken + "/film.mp4";
  RequestHead index = Get(std::string("/") + kToken + "/"), head = Get(file), post = Get(file),
              foreign = Get(file), malformed = Get(file);
  head.method = "HEAD";
  post.method = "POST";
  foreign.host = "evil.example";
  malformed.parse = RequestParse::kMalformed;
  // Refusals stand beside the file answers because headers set only where a file is found would be
  // missing from them.
  const struct { const char* what; RequestHead request; unsigned status; } cases[] = {
      {"index", index, 200},          {"file", Get(file), 200},        {"range", Ranged("bytes=0-9"), 206},
      {"past the end", Ranged("bytes=5000-"), 416}, {"HEAD", head, 200},  {"not found", Get("/x"), 404},
      {"POST", post, 405},            {"foreign Host", foreign, 421},   {"malformed", malformed, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Answer answer = Decide(Site(), c.request);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(HeaderOf(answer, "Cache-Control"), "no-store");
    EXPECT_EQ(HeaderOf(answer, "X-Content-Type-Options"), "nosniff");
  }
}

}  // namespace
