/*
 * A recursive descent parser that reads the text once, from front to back. CScriptReader cuts it
 * into words, fills in the replacements, and builds the key tree with one ReadKeys call for each
 * nested block. Its methods share one position, line number and error text, so each goes on where
 * the last stopped. ParseRegistryScript hands back either the whole tree or an empty one.
 */
#include "com/registry_script.h"

#include <cstdlib>
#include <cwctype>

namespace {

struct CToken {
  // The text after quotes and replacements are resolved; quoted is kept beside it so that '}' or
  // 'val' in quotes is plain text and not syntax.
  std::u16string text;
  bool quoted = false;
  int line = 0;

  bool Is(const char16_t* word) const;  // an unquoted word, in any letter case
};

bool EqualNoCase(const std::u16string& a, const char16_t* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != 0; ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  // Both must end together: "val" against "value" stops at i = 3 with a used up but b not, and so
  // differs.
  return i == a.size() && b[i] == 0;
}

bool CToken::Is(const char16_t* word) const { return !quoted && EqualNoCase(text, word); }

// 0xFEFF is the byte order mark, skipped like a space so that a text may begin with one.
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xFEFF; }

std::u16string LineText(int line) {
  std::string digits = std::to_string(line);
  return u"line " + std::u16string(digits.begin(), digits.end()) + u": ";
}

// Holds references to the text and the replacements, so both must outlive the reader.
class CScriptReader {
 public:
  CScriptReader(const std::u16string& text, const RegistryReplacements& replacements)
      : m_text(text), m_replacements(replacements) {}

  bool ReadScript(CRegistryScript* script);
  const std::u16string& Error() const { return m_error; }

 private:
  bool Next(CToken* token);
  bool Peek(const char16_t* word);
  bool ReadWord(CToken* token);
  bool Replace(const std::u16string& raw, std::u16string* replaced);
  bool ReadKeys(std::vector<CRegistryScriptKey>* keys,
                std::vector<std::pair<std::u16string, CRegistryValue>>* namedValues);
  bool ReadValue(CRegistryValue* value);
  bool ReadNamedValue(std::vector<std::pair<std::u16string, CRegistryValue>>* namedValues);
  bool Expect(const char16_t* word);
  bool Fail(const std::u16string& why);

  const std::u16string& m_text;
  const RegistryReplacements& m_replacements;
  size_t m_position = 0;
  int m_line = 1;
  std::u16string m_error;
};

bool CScriptReader::Fail(const std::u16string& why) {
  // The first error is the most exact one, since callers may call Fail again on the way out. For
  // an unknown %X% in a value, Replace reports the name first, and the "a value is missing" that
  // ReadValue adds is dropped.
  if (m_error.empty()) m_error = LineText(m_line) + why;
  return false;
}

// False at the end of the text (without an error) or on a bad word (with one).
bool CScriptReader::Next(CToken* token) {
  while (m_position < m_text.size() && IsSpace(m_text[m_position])) {
    if (m_text[m_position] == u'\n') ++m_line;
    ++m_position;
  }
  if (m_position == m_text.size()) return false;
  return ReadWord(token);
}

bool CScriptReader::ReadWord(CToken* token) {
  token->line = m_line;
  token->quoted = m_text[m_position] == u'\'';
  std::u16string raw;
  // An unquoted word runs up to white space and nothing else ends it, so "HKCR{" is one word and
  // not a root with its brace.
  if (!token->quoted) {
    while (m_position < m_text.size() && !IsSpace(m_text[m_position])) raw += m_text[m_position++];
    return Replace(raw, &token->text);
  }
  for (++m_position;; ++m_position) {
    if (m_position == m_text.size()) return Fail(u"a quoted word has no end");
    char16_t c = m_text[m_position];
    // Line breaks inside quotes count too, or later errors would name too low a line.
    if (c == u'\n') ++m_line;
    if (c == u'\'') {
      // Two quotes in a row stand for one: in 'it''s' the first is kept, the step here reaches the
      // second, and the loop's own step moves on to the s.
      if (m_position + 1 < m_text.size() && m_text[m_position + 1] == u'\'') {
        raw += c;
        ++m_position;
        continue;
      }
      ++m_position;
      return Replace(raw, &token->text);
    }
    raw += c;
  }
}

// Builds the result apart from raw, so replacement text is not scanned again and a % inside it
// stays as it is. In a%%b the second % is found at once, the name between is empty, and one % is
// written.
bool CScriptReader::Replace(const std::u16string& raw, std::u16string* replaced) {
  replaced->clear();
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != u'%') {
      *replaced += raw[i];
      continue;
    }
    size_t end = raw.find(u'%', i + 1);
    if (end == std::u16string::npos) return Fail(u"a % has no closing %");
    std::u16string name = raw.substr(i + 1, end - i - 1);
    if (name.empty()) {
      *replaced += u'%';
    } else {
      auto found = m_replacements.find(name);
      if (found == m_replacements.end()) return Fail(u"nothing given for %" + name + u"%");
      *replaced += found->second;
    }
    // Leaves i on the closing %, which the loop's step then passes.
    i = end;
  }
  return true;
}

// Takes the word when it matches; otherwise goes back, line number included, so that the next read
// sees the same word again.
bool CScriptReader::Peek(const char16_t* word) {
  size_t position = m_position;
  int line = m_line;
  CToken token;
  bool found = Next(&token) && token.Is(word);
  if (!found) {
    m_position = position;
    m_line = line;
  }
  return found;
}

bool CScriptReader::Expect(const char16_t* word) {
  CToken token;
  if (Next(&token) && token.Is(word)) return true;
  return Fail(u"expected " + std::u16string(word));
}

bool CScriptReader::ReadValue(CRegistryValue* value) {
  CToken type, text;
  if (!Next(&type) || !Next(&text)) return Fail(u"a value is missing");
  if (type.Is(u"s") || type.Is(u"e")) {
    value->type = type.Is(u"s") ? CRegistryValue::Type::kString : CRegistryValue::Type::kExpandString;
    value->text = text.text;
    return true;
  }
  if (!type.Is(u"d")) return Fail(u"unknown value type " + type.text);
  // The number syntax is plain ASCII, so strtoull can work on a narrow copy.
  std::string digits(text.text.begin(), text.text.end());
  char* end = nullptr;
  unsigned long long number = std::strtoull(digits.c_str(), &end, 0);
  // A rest after the digits, as in 12x, leaves end short of the terminator. 4294967295 is the
  // largest number taken; one too big for 64 bits comes back as the 64-bit maximum and fails the
  // same test. strtoull accepts a minus sign and wraps the number round, hence the test for it.
  if (digits.empty() || *end != 0 || number > 0xFFFFFFFFull || digits[0] == '-')
    return Fail(u"not a 32-bit number: " + text.text);
  value->type = CRegistryValue::Type::kDword;
  value->number = static_cast<uint32_t>(number);
  return true;
}

bool CScriptReader::ReadNamedValue(std::vector<std::pair<std::u16string, CRegistryValue>>* namedValues) {
  CToken name;
  if (!Next(&name)) return Fail(u"a named value has no name");
  CRegistryValue value;
  // Both calls have already recorded the error when they return false.
  if (!Expect(u"=") || !ReadValue(&value)) return false;
  namedValues->emplace_back(name.text, value);
  return true;
}

// The entries of one block, after its "{", up to and with its "}".
bool CScriptReader::ReadKeys(std::vector<CRegistryScriptKey>* keys,
                             std::vector<std::pair<std::u16string, CRegistryValue>>* namedValues) {
  // Each nested block is read by its own call, which returns at its own }, so the call depth
  // matches the braces.
  for (;;) {
    CToken token;
    if (!Next(&token)) return Fail(u"a block has no closing }");
    if (token.Is(u"}")) return true;
    if (token.Is(u"val")) {
      // ReadScript passes nullptr for a root's block, since CRegistryScriptRoot has nowhere to
      // keep values.
      if (namedValues == nullptr) return Fail(u"a named value right under a root");
      if (!ReadNamedValue(namedValues)) return false;
      continue;
    }
    CRegistryScriptKey key;
    if (token.Is(u"NoRemove") || token.Is(u"ForceRemove") || token.Is(u"Delete")) {
      key.keyword = token.Is(u"NoRemove")      ? RegistryKeyword::kNoRemove
                    : token.Is(u"ForceRemove") ? RegistryKeyword::kForceRemove
                                               : RegistryKeyword::kDelete;
      if (!Next(&token)) return Fail(u"a keyword has no key");
    }
    // An empty name right under a root would give an empty path, which means the root itself, so
    // '' is refused. The other tests concern unquoted words; a key may be called '=' in quotes.
    if (token.text.empty() || token.Is(u"{") || token.Is(u"=") || token.Is(u"}"))
      return Fail(u"expected a key name, found '" + token.text + u"'");
    key.name = token.text;
    if (Peek(u"=")) {
      if (!ReadValue(&key.defaultValue)) return false;
      key.hasDefault = true;
    }
    // The value comes before the block, and either may be left out.
    if (Peek(u"{") && !ReadKeys(&key.subkeys, &key.namedValues)) return false;
    keys->push_back(std::move(key));
  }
}

bool RootFromName(const CToken& token, RegistryRoot* root) {
  static const struct {
    const char16_t* shortName;
    const char16_t* longName;
    RegistryRoot root;
  } kRoots[] = {
      {u"HKCR", u"HKEY_CLASSES_ROOT", RegistryRoot::kClassesRoot},
      {u"HKCU", u"HKEY_CURRENT_USER", RegistryRoot::kCurrentUser},
      {u"HKLM", u"HKEY_LOCAL_MACHINE", RegistryRoot::kLocalMachine},
      {u"HKU", u"HKEY_USERS", RegistryRoot::kUsers},
  };
  for (const auto& entry : kRoots) {
    if (token.Is(entry.shortName) || token.Is(entry.longName)) {
      *root = entry.root;
      return true;
    }
  }
  return false;
}

bool CScriptReader::ReadScript(CRegistryScript* script) {
  CToken token;
  while (Next(&token)) {
    CRegistryScriptRoot root;
    if (!RootFromName(token, &root.root)) return Fail(u"unknown root key " + token.text);
    if (!Expect(u"{") || !ReadKeys(&root.keys, nullptr)) return false;
    script->push_back(std::move(root));
  }
  // Next returns false both at the end of the text and on a bad word; the error text tells the two
  // apart.
  return m_error.empty();
}

}  // namespace

bool ParseRegistryScript(const std::u16string& text, const RegistryReplacements& replacements,
                         CRegistryScript* script, std::u16string* error) {
  script->clear();
  CScriptReader reader(text, replacements);
  if (reader.ReadScript(script)) return true;
  if (error != nullptr) *error = reader.Error();
  // Drops the roots that were read in full before the error.
  script->clear();
  return false;
}
