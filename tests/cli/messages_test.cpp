// zlv's message table and the choice of its language.
#include <gtest/gtest.h>

#include <set>

#include "cli/language.h"
#include "cli/messages.h"
#include "platform/path.h"

namespace {

std::string Utf8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

// The placeholders %1, %2, ... a text holds.
std::set<char16_t> Placeholders(const std::u16string& text) {
  // A set drops order and repeats, so "%2 of %1" and "%1: %2, %1" count as equal: a translation
  // may move or repeat a value but not lose or add one.
  std::set<char16_t> found;
  // Comparing i + 1 with the size, not i with size() - 1, keeps an empty text from wrapping round
  // to a huge bound, and a '%' at the very end is never paired with a character past it.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == u'%' && text[i + 1] >= u'1' && text[i + 1] <= u'9') found.insert(text[i + 1]);
  }
  return found;
}

// No id lacks a text, and both languages take the same values.
TEST(MessagesTest, EveryIdHasBothTextsWithTheSamePlaceholders) {
  for (int id = 0; id < static_cast<int>(Message::kCount); ++id) {
    std::u16string english = Text(static_cast<Message>(id), Language::kEnglish);
    std::u16string chinese = Text(static_cast<Message>(id), Language::kChinese);
    EXPECT_FALSE(english.empty()) << "message " << id;
    EXPECT_FALSE(chinese.empty()) << "message " << id;
    // Equal texts count as a translation that was left out, so a message that reads the same in
    // both languages would fail here.
    EXPECT_NE(english, chinese) << "message " << id << ": " << Utf8(english);
    EXPECT_EQ(Placeholders(english), Placeholders(chinese)) << "message " << id << ": " << Utf8(english);
  }
}

TEST(MessagesTest, FormatFillsThePlaceholdersOnce) {
  SetLanguage(Language::kEnglish);
  // The second value itself holds "%2" and must come out unchanged: an inserted value is not
  // searched for placeholders again.
  EXPECT_EQ(Utf8(Format(Message::kCannotCreateOutput, {u"out/a.zlv", u"%2 denied"})),
            "cannot create out/a.zlv: %2 denied; file left out");
  // A placeholder with no value stays in the text as it is.
  EXPECT_EQ(Utf8(Format(Message::kOpenFailed, {})), "cannot open it: %1");
  SetLanguage(Language::kChinese);
  EXPECT_EQ(Utf8(Format(Message::kUnknownOption, {u"-x"})), "未知选项：-x");
  // The language outlives the test, since Format takes none as an argument; English is put back
  // for tests that run later in this process.
  SetLanguage(Language::kEnglish);
}

TEST(LanguageTest, TheFirstLocaleVariableSetDecides) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    Language language;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, Language::kEnglish},
      {nullptr, nullptr, "C", Language::kEnglish},
      {nullptr, nullptr, "en_US.UTF-8", Language::kEnglish},
      {nullptr, nullptr, "zh_CN.UTF-8", Language::kChinese},
      {nullptr, nullptr, "zh_TW.Big5", Language::kChinese},
      {nullptr, "zh_CN.GB18030", "en_US.UTF-8", Language::kChinese},
      {"C", "zh_CN.UTF-8", "zh_CN.UTF-8", Language::kEnglish},       // LC_ALL wins
      {"zh_CN.UTF-8", "C", "en_US.UTF-8", Language::kChinese},
      {"", "", "zh_CN.UTF-8", Language::kChinese},                     // empty counts as not set
      {nullptr, nullptr, "POSIX", Language::kEnglish},
  };
  for (const auto& c : cases) {
    // Streaming a null char pointer is undefined, so an unset variable is shown as "-".
    EXPECT_EQ(LanguageOfLocale(c.lcAll, c.lcMessages, c.lang), c.language)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
  }
}

}  // namespace
