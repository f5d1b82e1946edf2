// Password keys, ANSI conversions, random data keys and wiping. Expected values were made with
// Python: kek = hashlib.md5(password.encode(codepage)), check = hashlib.md5(kek).
#include "crypto/password_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "tests/test_support.h"

namespace {

using test_support::Hex;

// Sets an ANSI code page for one test and returns to the default whatever happens.
class CodePageScope {
 public:
  explicit CodePageScope(uint32_t codePage) : m_ok(platform::SetAnsiCodePage(codePage) != 0) {}
  ~CodePageScope() { platform::SetAnsiCodePage(0); }
  bool ok() const { return m_ok; }

 private:
  bool m_ok;
};

struct Keys {
  std::string kek, check;
};

Keys Derive(const std::u16string& password) {
  uint8_t kek[16], check[16];
  DerivePasswordKeys(password.c_str(), kek, check);
  return {Hex(kek, 16), Hex(check, 16)};
}

// Letters a, b, c, ... z, a, ... of the given length.
std::u16string Letters(size_t length) {
  std::u16string text;
  for (size_t i = 0; i < length; ++i) text += static_cast<char16_t>(u'a' + i % 26);
  return text;
}

TEST(PasswordKeysTest, KnownKeys) {
  struct Case { std::u16string password; const char* kek; const char* check; };
  const Case kCases[] = {
      // The empty password: MD5 of zero bytes, and MD5 of those 16 digest bytes.
      {u"", "d41d8cd98f00b204e9800998ecf8427e", "59adb24ef3cdbe0297f05b395827453f"},
      {u"Zelvor-Passw0rd", "2da8ce58b10785b47ea12d69407410b8", "4ff549de518dca7df479bad00f714f7f"},
      // 259 bytes fill the 260-byte buffer; longer ones are hashed in full, never cut.
      {Letters(259), "3fbf5043d55c4e00b1c9e7e90e2eec38", "a94f1a4ea2d14f211c57b8ad9455c964"},
      {Letters(260), "4e6405697346169610a3a39991c48321", "ad05a99fe6004d7ccd0608ab9a64d6c0"},
      {Letters(300), "f59d9a8abe624f782587543711e3a8a1", "9d38b46a24809e61787961df1a259206"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "password of " << c.password.size() << " characters");
    Keys keys = Derive(c.password);
    EXPECT_EQ(keys.kek, c.kek);
    EXPECT_EQ(keys.check, c.check);
  }
}

TEST(PasswordKeysTest, LongPasswordsDifferingAtTheEndGiveDifferentKeys) {
  std::u16string first = Letters(400), second = first;
  second.back() = u'#';
  EXPECT_NE(Derive(first).kek, Derive(second).kek);
}

TEST(PasswordKeysTest, ChinesePasswordUnderCodePage936) {
  CodePageScope scope(936);
  ASSERT_TRUE(scope.ok());
  const std::u16string password = u"密码测试";
  char ansi[16];
  ASSERT_EQ(WideToAnsi(password.c_str(), ansi, sizeof ansi), 9);
  EXPECT_EQ(Hex(ansi, 9), "c3dcc2ebb2e2cad400");  // "密码测试".encode("gbk") and terminator
  Keys keys = Derive(password);
  EXPECT_EQ(keys.kek, "0de162f515d59210b793e4ff7a1e42a8");
  EXPECT_EQ(keys.check, "d509e754bb53ccaf294bef9133d25e36");
}

TEST(PasswordKeysTest, CharactersOutsideTheCodePageShareKeys) {
  CodePageScope scope(1252);
  ASSERT_TRUE(scope.ok());
  // Both become "??" in code page 1252.
  EXPECT_EQ(Derive(u"密码").kek, Derive(u"测试").kek);
  EXPECT_EQ(Derive(u"密码").kek, Derive(u"??").kek);
}

#ifndef _WIN32
// A code page that cannot be converted must not hash every password as the empty one: an
// unconvertible ZELVOR_CODEPAGE is passed over for the locale's code page.
TEST(PasswordKeysTest, UnconvertibleCodePageFromTheEnvironmentIsPassedOver) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process reads the environment anew
  EXPECT_EXIT(
      {
        setenv("ZELVOR_CODEPAGE", "12345", 1);
        bool distinct = Derive(u"secret").kek != Derive(u"other").kek;
        std::exit(distinct && platform::AnsiCodePage() != 12345 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif

TEST(PasswordKeysTest, WideToAnsiBufferRules) {
  const char16_t* text = u"abcdef";
  EXPECT_EQ(WideToAnsi(text, nullptr, 0), 7);
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(WideToAnsi(text, buffer, 6), -1);  // one byte too small
  EXPECT_EQ(std::string(buffer, 8), "xxxxxxxx");
  EXPECT_EQ(WideToAnsi(text, buffer, 7), 7);
  EXPECT_EQ(std::string(buffer), "abcdef");
  EXPECT_EQ(WideToAnsi(u"", buffer, 1), 1);
  EXPECT_EQ(buffer[0], '\0');
}

TEST(PasswordKeysTest, AnsiToWideBufferRules) {
  const char* text = "abcdef";
  EXPECT_EQ(AnsiToWide(text, nullptr, 0), 7);
  char16_t buffer[8];
  std::fill(buffer, buffer + 8, u'x');
  EXPECT_EQ(AnsiToWide(text, buffer, 6), -1);  // one unit too small
  EXPECT_EQ(std::u16string(buffer, 8), u"xxxxxxxx");
  EXPECT_EQ(AnsiToWide(text, buffer, 7), 7);
  EXPECT_TRUE(std::u16string(buffer) == u"abcdef");
}

TEST(PasswordKeysTest, FillRandomGivesFreshBytes) {
  uint8_t first[16] = {}, second[16] = {};
  FillRandom(first, sizeof first);
  FillRandom(second, sizeof second);
  EXPECT_NE(Hex(first, 16), Hex(second, 16));
  EXPECT_NE(Hex(first, 16), std::string(32, '0'));
}

TEST(PasswordKeysTest, SecureWipeZeroes) {
  uint8_t buffer[37];
  std::memset(buffer, 0xA5, sizeof buffer);
  SecureWipe(buffer, sizeof buffer);
  EXPECT_EQ(Hex(buffer, sizeof buffer), std::string(74, '0'));
}

}  // namespace
