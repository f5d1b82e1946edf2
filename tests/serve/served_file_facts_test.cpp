/*
 * Checks the small text functions behind the served files: dates, content types, entity tags,
 * names in URLs, sizes and listen addresses. Each is called with literals and compared with the
 * exact text or fields expected, so the tests share no state and can run in any order.
 */
#include "serve/served_file_facts.h"

#include <gtest/gtest.h>

#include "serve/index_page.h"
#include "serve/listen_address.h"
#include "serve/url_text.h"

TEST(ServedFileFacts, HttpDatesAcrossEdges) {
  EXPECT_EQ(HttpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
  EXPECT_EQ(HttpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
  // 2000 is a leap year because 400 divides it; 2100 is not, so the next row is the last second of
  // its February.
  EXPECT_EQ(HttpDate(951782400), "Tue, 29 Feb 2000 00:00:00 GMT");
  EXPECT_EQ(HttpDate(4107542399), "Sun, 28 Feb 2100 23:59:59 GMT");
  // A time before 1970 must round down to the day before; rounding towards zero would leave a
  // negative time of day.
  EXPECT_EQ(HttpDate(-1), "Wed, 31 Dec 1969 23:59:59 GMT");
}

TEST(ServedFileFacts, ContentTypesNeverMakeAPage) {
  EXPECT_EQ(ContentTypeFor("a.MP4"), "video/mp4");
  EXPECT_EQ(ContentTypeFor("x.y.webm"), "video/webm");
  EXPECT_EQ(ContentTypeFor("noextension"), "application/octet-stream");
  // Types a browser would render or run go out as plain bytes, so that a stored file cannot act as
  // a page of this server.
  for (const char* name : {"a.html", "a.htm", "a.svg", "a.xml", "a.xhtml", "a.js"})
    EXPECT_EQ(ContentTypeFor(name), "application/octet-stream") << name;
}

TEST(ServedFileFacts, EntityTagChangesWithTheContainer) {
  const uint8_t key[16] = {0xab, 1, 2, 3, 4, 5, 6, 7, 8};
  const uint8_t otherKey[16] = {0xac, 1, 2, 3, 4, 5, 6, 7, 8};
  std::string tag = EntityTag(1000, 95, key, 16);
  // The numbers are in hex, 1000 as 3e8 and 95 as 5f, followed by the first 8 of the 16 key bytes.
  EXPECT_EQ(tag, "\"3e8-5f-ab01020304050607\"");
  EXPECT_NE(tag, EntityTag(1001, 95, key, 16));
  EXPECT_NE(tag, EntityTag(1000, 96, key, 16));
  EXPECT_NE(tag, EntityTag(1000, 95, otherKey, 16));
}

TEST(ServedFileFacts, NamesInUrlsAndSizes) {
  std::string decoded;
  // The slash is escaped too, so a name stays one segment of the path.
  EXPECT_EQ(PercentEncode("a b/ü~.mp4"), "a%20b%2F%C3%BC~.mp4");
  ASSERT_TRUE(PercentDecode("a%20b%2F%C3%BC~.mp4", &decoded));
  EXPECT_EQ(decoded, "a b/ü~.mp4");
  EXPECT_FALSE(PercentDecode("%", &decoded));
  EXPECT_FALSE(PercentDecode("%4", &decoded));
  EXPECT_FALSE(PercentDecode("%zz", &decoded));
  EXPECT_FALSE(PercentDecode("%00", &decoded));
  EXPECT_EQ(SizeText(0), "0 bytes");
  EXPECT_EQ(SizeText(1023), "1023 bytes");
  EXPECT_EQ(SizeText(1536), "1.5 KiB");
  EXPECT_EQ(SizeText(uint64_t(1) << 30), "1.0 GiB");
}

TEST(ServedFileFacts, ListenAddresses) {
  const struct { const char* text; bool ok; const char* host; uint16_t port; bool loopback; } cases[] = {
      {"127.0.0.1", true, "127.0.0.1", 0, true},      {"127.0.0.2:8080", true, "127.0.0.2", 8080, true},
      {"localhost:1", true, "127.0.0.1", 1, true},     {"0.0.0.0:65535", true, "0.0.0.0", 65535, false},
      {"192.168.1.20", true, "192.168.1.20", 0, false}, {"[::1]:8080", true, "::1", 8080, true},
      {"::1", true, "::1", 0, true},                   {"[::]", true, "::", 0, false},
      {"127.0.0.1:0", false, "", 0, false},            {"127.0.0.1:65536", false, "", 0, false},
      {"256.1.1.1", false, "", 0, false},              {"example.com", false, "", 0, false},
      {"1.2.3", false, "", 0, false},                  {"[::1", false, "", 0, false},
      {"[::1]8080", false, "", 0, false},              {"", false, "", 0, false},
      {"1::2::3", false, "", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ListenAddress address;
    ASSERT_EQ(ParseListenAddress(c.text, &address), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(address.host, c.host);
    EXPECT_EQ(address.port, c.port);
    EXPECT_EQ(IsLoopback(address.host), c.loopback);
  }
  EXPECT_TRUE(IsAnyAddress("::"));
  EXPECT_EQ(UrlHost("::1"), "[::1]");
  EXPECT_EQ(UrlHost("10.0.0.1"), "10.0.0.1");
}
