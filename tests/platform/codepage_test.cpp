#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "tests/test_support.h"

using namespace platform;

namespace {

// Restores the default code page when a test ends.
class CodePageTest : public ::testing::Test {
 protected:
  void TearDown() override { SetAnsiCodePage(0); }

  static std::string ToAnsi(const std::u16string& text) {
    int needed = WideToCodePage(text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::string out(needed, '\0');
    WideToCodePage(text.data(), static_cast<int>(text.size()), &out[0], needed);
    return out;
  }
  static std::u16string ToWide(const std::string& bytes) {
    int needed = CodePageToWide(bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string out(needed, u'\0');
    CodePageToWide(bytes.data(), static_cast<int>(bytes.size()), &out[0], needed);
    return out;
  }
};

TEST_F(CodePageTest, ConvertsThroughTheChosenCodePage) {
  struct {
    uint32_t codePage;
    std::u16string text;
    std::string ansiHex;
  } cases[] = {
      {936, u"中文a.avi", "d6d0cec4612e617669"},
      {936, u"\u00e9", "a8a6"},         // GBK has e-acute as a double-byte character
      {936, u"\u0e01x", "3f78"},        // Thai is not in GBK: the default character
      {1252, u"caf\u00e9", "636166e9"},
      {1252, u"中", "3f"},
      {950, u"中文", "a4a4a4e5"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SetAnsiCodePage(c.codePage));
    EXPECT_EQ(test_support::Hex(ToAnsi(c.text)), c.ansiHex) << c.codePage;
    if (c.ansiHex.find("3f") == std::string::npos) {
      EXPECT_EQ(ToWide(ToAnsi(c.text)), c.text) << c.codePage;
    }
  }
}

TEST_F(CodePageTest, SmallBufferFails) {
  ASSERT_TRUE(SetAnsiCodePage(936));
  char out[3];
  EXPECT_EQ(WideToCodePage(u"中文", 2, out, 3), 0);
  EXPECT_EQ(WideToCodePage(u"中文", 2, nullptr, 0), 4);
}

TEST_F(CodePageTest, MalformedBytesDoNotStopConversion) {
  ASSERT_TRUE(SetAnsiCodePage(936));
  std::u16string wide = ToWide(std::string("a\xff" "b", 3));
  ASSERT_FALSE(wide.empty());
  EXPECT_EQ(wide.front(), u'a');
  EXPECT_EQ(wide.back(), u'b');
}

// A password or a name is held exactly only when nothing of it is replaced or approximated.
TEST_F(CodePageTest, HoldsExactlyOnlyWhatComesBackUnchanged) {
  struct {
    uint32_t codePage;
    std::u16string text;
    bool held;
  } cases[] = {
      {1252, u"", true},
      {1252, u"caf\u00e9 ?", true},             // a '?' typed is not a replaced character
      {1252, u"我的秘密密码", false},
      {1252, u"\uff21bc", false},                // full-width A: best fit would make it 'A'
      {1252, u"\u0101", false},                  // a-macron: best fit would make it 'a'
      {936, u"我的秘密密码", true},
      {936, u"\u0645\u0631\u062d\u0628\u0627", false},  // Arabic
      {936, u"\U0001F600", false},               // an emoji, a surrogate pair
      {65001, u"\U0001F600\u0645", true},
      {950, u"中文", true},
      {1251, u"\u043f\u0430\u0440\u043e\u043b\u044c", true},
      {1251, u"中", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodePageHolds(c.text, c.codePage), c.held) << c.codePage << " row " << &c - cases;
  }
}

TEST_F(CodePageTest, SuggestsACodePageThatHoldsAName) {
  EXPECT_EQ(CodePageThatHolds(u"旅行.avi"), 936u);
  EXPECT_EQ(CodePageThatHolds(u"\u0645\u0631\u062d\u0628\u0627.avi"), 1256u);  // Arabic
  EXPECT_EQ(CodePageThatHolds(u"\U0001F600.avi"), 0u);
  ASSERT_TRUE(SetAnsiCodePage(1252));
  EXPECT_EQ(ThroughAnsiCodePage(u"旅行 caf\u00e9.avi"), u"?? caf\u00e9.avi");
}

}  // namespace
