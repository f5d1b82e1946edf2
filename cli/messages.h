#pragma once
// zlv's texts in English and Chinese, looked up by id (cli/message_table.inc holds them all), in
// the language chosen once at start-up.
#include <initializer_list>
#include <string>

#include "cli/language.h"

enum class Message {
#define ZLV_MESSAGE(id, english, chinese) id,
#include "cli/message_table.inc"
#undef ZLV_MESSAGE
  kCount  // not a message
};

// The language texts are given in; English until SetLanguage is called.
void SetLanguage(Language language);
Language CurrentLanguage();

const char16_t* Text(Message id);
const char16_t* Text(Message id, Language language);
// The text with %1, %2, ... replaced by the values, in order.
std::u16string Format(Message id, std::initializer_list<std::u16string> values);
