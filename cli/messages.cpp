/*
 * Looks up texts in a table built from the same include as the Message enum, so an id's value is
 * its index, and fills in their placeholders.
 */
#include "cli/messages.h"

#include <atomic>

namespace {

struct MessageTexts {
  const char16_t* english;
  const char16_t* chinese;
};

const MessageTexts kTexts[] = {
#define ZLV_MESSAGE(id, english, chinese) {english, chinese},
#include "cli/message_table.inc"
#undef ZLV_MESSAGE
};
static_assert(sizeof kTexts / sizeof kTexts[0] == static_cast<size_t>(Message::kCount), "one entry per id");

std::atomic<Language> g_language{Language::kEnglish};

}  // namespace

void SetLanguage(Language language) { g_language = language; }

Language CurrentLanguage() { return g_language; }

const char16_t* Text(Message id) { return Text(id, g_language); }

const char16_t* Text(Message id, Language language) {
  const MessageTexts& texts = kTexts[static_cast<size_t>(id)];
  return language == Language::kChinese ? texts.chinese : texts.english;
}

// A single pass, so that a value holding "%2" is never replaced itself.
std::u16string Format(Message id, std::initializer_list<std::u16string> values) {
  const std::u16string text = Text(id);
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // "%2" gives index 1. A character below '1' wraps to a huge index and a final "%" gets
    // values.size(), so both stay as written. Only one digit counts: "%12" is the first value
    // followed by "2".
    size_t index = i + 1 < text.size() ? static_cast<size_t>(text[i + 1] - u'1') : values.size();
    if (text[i] == u'%' && index < values.size()) {
      out += values.begin()[index];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}
