/*
 * Turns parts of HKEY_CLASSES_ROOT into a set of text lines that tests compare with the expected
 * sets. ExtensionKeys gathers the lines by calling DumpKey on fixed paths, either for the key
 * alone or for its whole subtree. A missing key adds no line, so an unregistered state shows up as
 * a smaller set and not as an error.
 */
#include "tests/shellext/win32/registry_lines.h"

#include "tests/shellext/extension_keys.h"
#include "tests/shellext/win32/extension_client.h"

namespace extension_test {

namespace {

// The key at path and, when deep, its values and everything below it.
void DumpKey(const std::u16string& path, bool deep, std::set<std::string>* lines) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, reinterpret_cast<const wchar_t*>(path.c_str()), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return;
  std::string name = "HKCR\\" + Utf8(path);
  lines->insert(name);
  if (deep) {
    for (DWORD i = 0;; ++i) {
      wchar_t valueName[256], data[1024];
      // RegEnumValueW overwrites both sizes with the actual lengths, so they are set afresh for
      // each value.
      DWORD nameLength = 256, dataSize = sizeof data, type = 0;
      if (RegEnumValueW(key, i, valueName, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataSize) !=
          ERROR_SUCCESS)
        break;
      // A key's default value has an empty name and is written as "@".
      std::string shown = nameLength == 0 ? "@" : Utf8(reinterpret_cast<char16_t*>(valueName));
      // Only REG_SZ data is shown as text; a REG_DWORD, for example, becomes "(type 4)".
      std::string text = type == REG_SZ ? Utf8(reinterpret_cast<char16_t*>(data)) : "(type " + std::to_string(type) + ")";
      lines->insert(name + " [" + shown + "] = " + text);
    }
    for (DWORD i = 0;; ++i) {
      wchar_t subkey[256];
      DWORD length = 256;
      if (RegEnumKeyExW(key, i, subkey, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      DumpKey(path + u"\\" + reinterpret_cast<char16_t*>(subkey), true, lines);
    }
  }
  RegCloseKey(key);
}

}  // namespace

const wchar_t kTypeLibraryKey[] = L"TypeLib\\{E6A7AAC2-90B8-4739-8C70-3486D7DB629B}\\1.0";
const wchar_t kInterfaceKey[] = L"Interface\\{3BB80B10-687C-4AB7-8FA2-DE0A064AFF06}";

std::set<std::string> ExtensionKeys() {
  std::set<std::string> lines;
  // Other programs keep entries under these parents, so listing their contents would make the
  // result depend on the machine.
  for (const char16_t* shared : {u"CLSID", u"*", u"*\\ShellEx", u"*\\ShellEx\\ContextMenuHandlers"})
    DumpKey(shared, false, &lines);
  for (const char16_t* owned : {u"ZelvorExtension.ZelvorExtension.1", u"ZelvorExtension.ZelvorExtension",
                                u"CLSID\\" ZELVOR_CLSID_TEXT, u"*\\ShellEx\\ContextMenuHandlers\\Zelvor", u".zlv",
                                u"Zelvor"})
    DumpKey(owned, true, &lines);
  return lines;
}

bool ClassesKeyExists(const wchar_t* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

}  // namespace extension_test
