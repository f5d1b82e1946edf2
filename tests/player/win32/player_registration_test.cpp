// Tesmora.dll registered and unregistered by regsvr32, as the program's install and uninstall
// verbs run it: the class, the media framework's handler entry for .zlv, and the player's
// permission to play .zlv files, each written once and removed again.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/player/win32/player_client.h"
#include "tests/win32/dialog_driver.h"
#include "tests/win32/regsvr32_run.h"

namespace {

using gui_test::RunRegsvr32;
using gui_test::Utf8;

const wchar_t kClassKey[] = L"CLSID\\{4E401726-46CF-4CBB-BDE5-BA93A0F1A3CB}";
const wchar_t kHandlersKey[] = L"SOFTWARE\\Microsoft\\Windows Media Foundation\\ByteStreamHandlers";
const wchar_t kHandlerKey[] = L"SOFTWARE\\Microsoft\\Windows Media Foundation\\ByteStreamHandlers\\.zlv";
const wchar_t kPlayerExtensionsKey[] = L"SOFTWARE\\Microsoft\\Multimedia\\WMPlayer\\Extensions";
const wchar_t kPlayerExtensionKey[] = L"SOFTWARE\\Microsoft\\Multimedia\\WMPlayer\\Extensions\\.zlv";

bool KeyExists(HKEY root, const wchar_t* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The key's values as "name = data" lines (strings as they are, numbers in decimal), sorted;
// subkeys as "[name]" lines followed by their own values.
std::vector<std::string> KeyLines(HKEY root, const std::wstring& path) {
  std::vector<std::string> lines;
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return lines;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    BYTE data[2048];
    DWORD nameLength = 256, size = sizeof data, type = 0;
    if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
    std::string value = type == REG_DWORD ? std::to_string(*reinterpret_cast<DWORD*>(data))
                                          : Utf8(reinterpret_cast<const char16_t*>(data));
    lines.push_back(Utf8(reinterpret_cast<const char16_t*>(name)) + " = " + value);
  }
  std::vector<std::wstring> subkeys;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    DWORD nameLength = 256;
    if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    subkeys.push_back(name);
  }
  RegCloseKey(key);
  std::sort(lines.begin(), lines.end());
  for (const std::wstring& subkey : subkeys) {
    lines.push_back("[" + Utf8(reinterpret_cast<const char16_t*>(subkey.c_str())) + "]");
    for (const std::string& line : KeyLines(root, path + L"\\" + subkey)) lines.push_back("  " + line);
  }
  return lines;
}

std::vector<std::string> RegisteredLines() {
  std::vector<std::string> lines = {"HKCR class"};
  for (const std::string& line : KeyLines(HKEY_CLASSES_ROOT, kClassKey)) lines.push_back(line);
  lines.push_back("HKLM handler");
  for (const std::string& line : KeyLines(HKEY_LOCAL_MACHINE, kHandlerKey)) lines.push_back(line);
  lines.push_back("HKLM player extension");
  for (const std::string& line : KeyLines(HKEY_LOCAL_MACHINE, kPlayerExtensionKey)) lines.push_back(line);
  return lines;
}

std::vector<std::string> Upper(std::vector<std::string> lines) {
  for (std::string& line : lines)
    for (char& c : line) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return lines;
}

std::string WindowsPath(std::u16string path) {
  std::replace(path.begin(), path.end(), u'/', u'\\');
  return Utf8(path);
}

TEST(PlayerRegistration, Regsvr32WritesTheKeysOnceAndRemovesThemAll) {
  const std::u16string quoted = u"\"" + player_test::TesmoraPath() + u"\"";
  const std::vector<std::string> expected = {
      "HKCR class",
      " = Zelvor container byte-stream handler",
      "[InprocServer32]",
      "   = " + WindowsPath(player_test::TesmoraPath()),
      "  ThreadingModel = Both",
      "HKLM handler",
      "{4E401726-46CF-4CBB-BDE5-BA93A0F1A3CB} = Zelvor container byte-stream handler",
      "HKLM player extension",
      "Permissions = 1",  // play only: no folder drop, CD, library or burning
  };
  ASSERT_EQ(RunRegsvr32(u"/s " + quoted), 0);
  std::vector<std::string> once = RegisteredLines();
  ASSERT_EQ(RunRegsvr32(u"/s " + quoted), 0);
  EXPECT_EQ(RegisteredLines(), once);
  // The path as the system gives it may differ in case from the one the test was built with.
  EXPECT_EQ(Upper(once), Upper(expected));

  ASSERT_EQ(RunRegsvr32(u"/u /s " + quoted), 0);
  ASSERT_EQ(RunRegsvr32(u"/u /s " + quoted), 0);
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClassKey));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kHandlerKey));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kPlayerExtensionKey));
  // Keys others share stay.
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"CLSID"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kHandlersKey));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kPlayerExtensionsKey));
}

}  // namespace
