#include <gtest/gtest.h>

#include "cli/password_source.h"
#include "platform/path.h"

namespace {

std::string Utf8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

TEST(PasswordSourceTest, FirstLineWithoutItsLineEnd) {
  struct Case {
    std::string bytes;
    std::u16string password;
  };
  const Case cases[] = {
      {"secret", u"secret"},
      {"secret\n", u"secret"},
      {"secret\r\n", u"secret"},
      {"secret\r", u"secret"},  // the end of a file written with CR LF line ends but no LF yet
      {"first\nsecond\n", u"first"},
      {"first\r\nsecond", u"first"},
      {"\n", u""},  // an empty first line is the empty password
      {"\r\n", u""},
      {"\nsecond", u""},
      {"  spaced  \n", u"  spaced  "},
      {"in\rside\n", u"in\rside"},
      {"\xEF\xBB\xBF" "bom\r\n", u"bom"},  // Notepad's byte order mark
      {"\xE5\xAF\x86\xE7\xA0\x81\n", u"密码"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {std::string(kMaxPasswordLineBytes, 'a') + "\n", std::u16string(kMaxPasswordLineBytes, u'a')},
  };
  for (const auto& c : cases) {
    std::u16string password, error;
    ASSERT_TRUE(PasswordFromBytes(c.bytes, &password, &error)) << c.bytes << " " << Utf8(error);
    EXPECT_EQ(password, c.password) << c.bytes;
  }
}

TEST(PasswordSourceTest, RefusedSources) {
  struct Case {
    std::string bytes;
    std::u16string error;
  };
  const std::u16string notUtf8 = u"the password file's first line is not valid UTF-8";
  const Case cases[] = {
      {"", u"the password file is empty"},
      {"a\xff" "b\n", notUtf8},
      {"\xC0\xAF", notUtf8},          // overlong '/'
      {"\xED\xA0\x80", notUtf8},      // a surrogate
      {"\xF4\x90\x80\x80", notUtf8},  // above U+10FFFF
      {"\xE5\xAF", notUtf8},          // cut short
      {"\xE5\xAF\n\x81", notUtf8},    // cut by the line end
      {std::string("a\0b\n", 4), u"the password file's first line holds a NUL character"},
      {std::string(kMaxPasswordLineBytes + 1, 'a'), u"the password file's first line is too long"},
  };
  for (const auto& c : cases) {
    std::u16string password = u"left over", error;
    EXPECT_FALSE(PasswordFromBytes(c.bytes, &password, &error)) << c.bytes;
    EXPECT_EQ(Utf8(error), Utf8(c.error)) << c.bytes;
    EXPECT_TRUE(password.empty()) << c.bytes;
  }
  // Only the first line is judged: what follows it may be anything.
  std::u16string password, error;
  EXPECT_TRUE(PasswordFromBytes(std::string("ok\n\xff\0", 5), &password, &error));
  EXPECT_EQ(password, u"ok");
}

}  // namespace
