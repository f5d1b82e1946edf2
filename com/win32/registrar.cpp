/*
 * Reads a script from a module's REGISTRY resource, parses it with MODULE set to the module's
 * path, and applies it to the system registry through CSystemRegistry. Failures to load or parse
 * come before the registry is touched and give E_UNEXPECTED; a failure while applying gives
 * SELFREG_E_CLASS and can leave part of the work done. CSystemRegistry keeps no handle between
 * calls: its methods take a root and a path, and CKey closes what they open.
 */
#include "com/win32/registrar.h"

#include <olectl.h>

#include <vector>

namespace {

// wchar_t is 16 bits wide on Windows, so the text is read in place; the pointer holds only while
// the string lives unchanged.
const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

HKEY RootKey(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::kClassesRoot: return HKEY_CLASSES_ROOT;
    case RegistryRoot::kCurrentUser: return HKEY_CURRENT_USER;
    case RegistryRoot::kLocalMachine: return HKEY_LOCAL_MACHINE;
    case RegistryRoot::kUsers: return HKEY_USERS;
  }
  return HKEY_CLASSES_ROOT;
}

// An open key, closed when it goes.
class CKey {
 public:
  CKey() = default;
  ~CKey() {
    if (m_key != nullptr) RegCloseKey(m_key);
  }
  // A copy would close the same handle a second time.
  CKey(const CKey&) = delete;
  CKey& operator=(const CKey&) = delete;
  // For a CKey that holds nothing yet: a handle written over an open one would leave the old one
  // unclosed.
  HKEY* Out() { return &m_key; }
  HKEY Get() const { return m_key; }

 private:
  HKEY m_key = nullptr;
};

bool Open(RegistryRoot root, const std::u16string& path, REGSAM access, CKey* key) {
  return RegOpenKeyExW(RootKey(root), Wide(path), 0, access, key->Out()) == ERROR_SUCCESS;
}

bool ReadResource(HMODULE module, UINT resourceId, std::u16string* text) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resourceId), L"REGISTRY");
  HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
  const char* bytes = loaded != nullptr ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  if (bytes == nullptr) return false;
  int size = static_cast<int>(SizeofResource(module, found));
  // The first call only measures. With the size given, no terminating null is needed or counted,
  // so length is exactly the text. Bytes that are not UTF-8 make the call return 0, as does an
  // empty resource.
  int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, size, nullptr, 0);
  if (length <= 0) return false;
  text->resize(length);
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, size, reinterpret_cast<wchar_t*>(&(*text)[0]), length);
  return true;
}

}  // namespace

std::u16string ModulePath(HMODULE module) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::u16string();
    // A path that does not fit is cut and the returned length equals the buffer size, so only a
    // smaller length is a whole path. The buffer doubles from 260 up to 33280, and the search ends
    // if that is still too small.
    if (length < buffer.size()) return std::u16string(buffer.begin(), buffer.begin() + length);
    if (buffer.size() >= 32768) return std::u16string();
    buffer.resize(buffer.size() * 2);
  }
}

HRESULT RunRegistryResource(HMODULE module, UINT resourceId, bool registering, const RegistryReplacements& more) {
  std::u16string text;
  RegistryReplacements replacements = more;
  // Set after the copy, so it wins over a MODULE entry in more.
  replacements[u"MODULE"] = ModulePath(module);
  CRegistryScript script;
  if (replacements[u"MODULE"].empty() || !ReadResource(module, resourceId, &text) ||
      !ParseRegistryScript(text, replacements, &script, nullptr))
    return E_UNEXPECTED;
  CSystemRegistry registry;
  bool done = registering ? RegisterRegistryScript(script, registry) : UnregisterRegistryScript(script, registry);
  return done ? S_OK : SELFREG_E_CLASS;
}

bool CSystemRegistry::CreateKey(RegistryRoot root, const std::u16string& path) {
  CKey key;
  // Makes missing keys along the path too, and opens a key that is already there.
  return RegCreateKeyExW(RootKey(root), Wide(path), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                         key.Out(), nullptr) == ERROR_SUCCESS;
}

bool CSystemRegistry::KeyExists(RegistryRoot root, const std::u16string& path) {
  CKey key;
  return Open(root, path, KEY_READ, &key);
}

bool CSystemRegistry::HasSubkeys(RegistryRoot root, const std::u16string& path) {
  CKey key;
  DWORD subkeys = 0;
  if (!Open(root, path, KEY_READ, &key)) return false;
  // When the count cannot be read, keep the key: deleting what we cannot see is worse.
  if (RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr) != ERROR_SUCCESS)
    return true;
  return subkeys != 0;
}

bool CSystemRegistry::DeleteTree(RegistryRoot root, const std::u16string& path) {
  LSTATUS status = RegDeleteTreeW(RootKey(root), Wide(path));  // given a subkey, deletes it too
  // A missing key is success, or a ForceRemove key would fail the first time a server is
  // registered.
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool CSystemRegistry::SetValue(RegistryRoot root, const std::u16string& path, const std::u16string& name,
                               const CRegistryValue& value) {
  CKey key;
  // Opens without creating, so CreateKey must come first, as it does in RegisterKey.
  if (!Open(root, path, KEY_SET_VALUE, &key)) return false;
  const wchar_t* valueName = name.empty() ? nullptr : Wide(name);
  if (value.type == CRegistryValue::Type::kDword) {
    DWORD number = value.number;
    return RegSetValueExW(key.Get(), valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                          sizeof number) == ERROR_SUCCESS;
  }
  DWORD type = value.type == CRegistryValue::Type::kString ? REG_SZ : REG_EXPAND_SZ;
  // The size is in bytes and includes the terminating null: "both" takes (4 + 1) * 2 = 10.
  DWORD bytes = static_cast<DWORD>((value.text.size() + 1) * sizeof(char16_t));
  return RegSetValueExW(key.Get(), valueName, 0, type, reinterpret_cast<const BYTE*>(value.text.c_str()), bytes) ==
         ERROR_SUCCESS;
}

bool CSystemRegistry::DeleteValue(RegistryRoot root, const std::u16string& path, const std::u16string& name) {
  CKey key;
  // When the key cannot be opened, a missing key means there is nothing to delete, while one that
  // exists but refuses write access is a failure.
  if (!Open(root, path, KEY_SET_VALUE, &key)) return !KeyExists(root, path);
  LSTATUS status = RegDeleteValueW(key.Get(), Wide(name));
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}
