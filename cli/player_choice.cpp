/*
 * Picks the command that plays a URL and splits it into words. The first source that yields a word
 * wins, and installed is asked only when neither text holds one. Quoting for Windows is a separate
 * step, done on one argument at a time.
 */
#include "cli/player_choice.h"

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

std::vector<std::u16string> SplitCommand(const std::u16string& command) {
  std::vector<std::u16string> words;
  std::u16string word;
  bool inWord = false;
  char16_t quote = 0;
  for (char16_t c : command) {
    if (quote != 0) {
      if (c == quote) quote = 0;
      else word += c;
    } else if (c == u'\'' || c == u'"') {
      quote = c;
      // A quote starts a word even with nothing inside, so '' gives an empty argument.
      inWord = true;
    } else if (IsBlank(c)) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

PlayerChoice ChoosePlayer(const std::u16string& option, const std::u16string& environment,
                          const std::function<bool(const std::u16string&)>& installed) {
  for (const auto* command : {&option, &environment}) {
    std::vector<std::u16string> words = SplitCommand(*command);
    if (!words.empty()) return {words, false};
  }
  for (const char16_t* player : {u"mpv", u"vlc"})
    if (installed(player)) return {{player}, false};
  return {{}, true};
}

std::u16string QuoteWindowsArgument(const std::u16string& argument) {
  // An empty argument needs the quotes, or it would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(u" \t\"") == std::u16string::npos) return argument;
  std::u16string quoted = u"\"";
  size_t backslashes = 0;
  for (char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes double only before a quote; the quote itself is escaped.
    quoted.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, u'\\');
  return quoted + u"\"";
}
