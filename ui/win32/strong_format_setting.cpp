/*
 * Keeps one DWORD in the current user's registry and leaves the meaning of the number to the
 * parameters rules, so that loading and saving agree on it.
 */
#include "ui/win32/strong_format_setting.h"

#include <windows.h>

#include "ui/parameters_rules.h"

namespace {

constexpr wchar_t kSettingsKey[] = L"Software\\Zelvor";
constexpr wchar_t kStrongFormatValue[] = L"StrongFormat";

}  // namespace

bool LoadStrongFormatSetting() {
  DWORD value = 0, size = sizeof(value);
  // The type filter makes a value that is not a DWORD fail, which then counts as nothing stored.
  LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, kStrongFormatValue, RRF_RT_REG_DWORD, nullptr,
                                &value, &size);
  return StrongFormatRemembered(status == ERROR_SUCCESS, value);
}

void SaveStrongFormatSetting(bool ticked) {
  HKEY key = nullptr;
  // Opens the key if it exists and creates it otherwise.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  DWORD value = StrongFormatToRemember(ticked);
  RegSetValueExW(key, kStrongFormatValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(key);
}
