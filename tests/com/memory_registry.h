/*
 * Keeps the keys and values that the script functions create and delete through CRegistryEditor,
 * so that a test can compare the whole result. The keys lie in one flat sorted map, indexed by
 * root and path in lower case, and a key is below another when its index starts with the other's
 * and a backslash. CreateKey adds missing parents, SetValue needs an existing key, and deleting
 * what is not there succeeds. The spelling first given is kept beside the index for Dump.
 */
#pragma once
// A registry in memory for registration tests: keys compared without regard to letter case, as
// the system's are. Dump() lists every key and value in a stable, readable order.
#include <map>
#include <set>
#include <string>
#include <utility>

#include "com/apply_registry_script.h"

class CMemoryRegistry : public CRegistryEditor {
 public:
  bool CreateKey(RegistryRoot root, const std::u16string& path) override {
    // Checked before the parents are made, so a refused key leaves nothing behind. The comparison
    // is exact, letter case included, and takes no account of the root.
    if (path == m_failCreate) return false;
    // For A\B\C this adds A and A\B, and the line after the loop adds the full path. emplace
    // leaves an existing key alone, with its values and spelling.
    for (size_t end = path.find(u'\\'); end != std::u16string::npos; end = path.find(u'\\', end + 1))
      m_keys.emplace(Id(root, path.substr(0, end)), CKey{RootName(root) + path.substr(0, end), {}});
    m_keys.emplace(Id(root, path), CKey{RootName(root) + path, {}});
    return true;
  }
  bool KeyExists(RegistryRoot root, const std::u16string& path) override { return m_keys.count(Id(root, path)) != 0; }
  bool HasSubkeys(RegistryRoot root, const std::u16string& path) override {
    // Indexes that start with this prefix sort next to each other, so if there is a subkey, it is
    // the first entry found here.
    auto next = m_keys.lower_bound(Id(root, path) + u'\\');
    return next != m_keys.end() && IsBelow(next->first, Id(root, path));
  }
  bool DeleteTree(RegistryRoot root, const std::u16string& path) override {
    std::u16string id = Id(root, path);
    m_keys.erase(id);
    for (auto it = m_keys.lower_bound(id + u'\\'); it != m_keys.end() && IsBelow(it->first, id);) it = m_keys.erase(it);
    return true;
  }
  bool SetValue(RegistryRoot root, const std::u16string& path, const std::u16string& name,
                const CRegistryValue& value) override {
    auto key = m_keys.find(Id(root, path));
    if (key == m_keys.end()) return false;
    // Unlike a key, a value takes the spelling of the latest write.
    key->second.values[Lower(name)] = {name, value};
    return true;
  }
  bool DeleteValue(RegistryRoot root, const std::u16string& path, const std::u16string& name) override {
    auto key = m_keys.find(Id(root, path));
    if (key != m_keys.end()) key->second.values.erase(Lower(name));
    return true;
  }

  // Every key as "HKCR\a\b", every value as "HKCR\a\b [name] = text" ("@" for the default).
  std::set<std::string> Dump() const {
    std::set<std::string> lines;
    for (const auto& [id, key] : m_keys) {
      lines.insert(Utf8(key.path));
      for (const auto& [lowerName, named] : key.values)
        lines.insert(Utf8(key.path + u" [" + (named.first.empty() ? u"@" : named.first) + u"] = " + Text(named.second)));
    }
    return lines;
  }
  void FailCreating(const std::u16string& path) { m_failCreate = path; }

  static std::string Utf8(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {  // the tests' names are ASCII
      out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
  }

 private:
  struct CKey {
    std::u16string path;
    std::map<std::u16string, std::pair<std::u16string, CRegistryValue>> values;
  };

  static std::u16string Lower(std::u16string text) {
    for (char16_t& c : text) {
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return text;
  }
  static std::u16string RootName(RegistryRoot root) {
    switch (root) {
      case RegistryRoot::kClassesRoot: return u"HKCR\\";
      case RegistryRoot::kCurrentUser: return u"HKCU\\";
      case RegistryRoot::kLocalMachine: return u"HKLM\\";
      case RegistryRoot::kUsers: return u"HKU\\";
    }
    return u"?\\";
  }
  static std::u16string Id(RegistryRoot root, const std::u16string& path) { return Lower(RootName(root) + path); }
  static bool IsBelow(const std::u16string& id, const std::u16string& parent) {
    // The backslash check keeps CLSID2 from counting as below CLSID.
    return id.size() > parent.size() && id.compare(0, parent.size(), parent) == 0 && id[parent.size()] == u'\\';
  }
  static std::u16string Text(const CRegistryValue& value) {
    // Only numbers are marked with their type: a plain and an expandable string with the same text
    // look alike in Dump.
    if (value.type != CRegistryValue::Type::kDword) return value.text;
    std::string digits = "dword " + std::to_string(value.number);
    return std::u16string(digits.begin(), digits.end());
  }

  std::map<std::u16string, CKey> m_keys;
  std::u16string m_failCreate;
};
