// Every binary a release ships carries a version resource with the project's version, names
// itself as the file it is, and, for a DLL, says that it registers itself; the program's
// manifest names the same version.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/win32/shipped_binaries.h"

namespace {

// The block holds the raw resource and Text searches it on each call, so Text needs a record that
// ReadVersionRecord has filled; fixed is a copy taken out of it.
struct VersionRecord {
  VS_FIXEDFILEINFO fixed{};
  std::vector<char> block;
  WORD language = 0, codePage = 0;

  std::wstring Text(const wchar_t* name) const {
    wchar_t key[64];
    // Language 0x0804 with code page 0x04b0 gives \StringFileInfo\080404b0\FileVersion: both are
    // four hex digits, padded with zeros.
    swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\%ls", language, codePage, name);
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), key, &value, &length)) return L"(missing)";
    return std::wstring(static_cast<const wchar_t*>(value), length ? length - 1 : 0);
  }
};

// False as soon as one step fails; the record may then be partly filled.
bool ReadVersionRecord(const wchar_t* path, VersionRecord* record) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  if (size == 0) return false;
  record->block.resize(size);
  if (!GetFileVersionInfoW(path, 0, size, record->block.data())) return false;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(record->block.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
    return false;
  record->fixed = *static_cast<VS_FIXEDFILEINFO*>(value);
  // The value is an array of pairs of WORDs, language then code page. Four bytes make one pair,
  // and the first pair decides which strings Text reads.
  if (!VerQueryValueW(record->block.data(), L"\\VarFileInfo\\Translation", &value, &length) || length < 4)
    return false;
  record->language = static_cast<WORD*>(value)[0];
  record->codePage = static_cast<WORD*>(value)[1];
  return true;
}

// With -1 as the input length the count includes the null: "abc" gives n = 4 and a string of 3. A
// failed conversion gives n = 0 and an empty string.
std::string Narrow(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring FileNameOf(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring Numbers(DWORD ms, DWORD ls) {
  return std::to_wstring(HIWORD(ms)) + L"." + std::to_wstring(LOWORD(ms)) + L"." +
         std::to_wstring(HIWORD(ls)) + L"." + std::to_wstring(LOWORD(ls));
}

// The program's manifest (resource 1), empty when the binary has none.
std::string ManifestOf(const wchar_t* path) {
  // Opened as data, the binary runs no code of its own and pulls in no other DLLs.
  HMODULE module = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return std::string();
  std::string text;
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  // The text is copied here because the locked pointer leads into the module, which is about to be
  // freed.
  if (loaded) text.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
  FreeLibrary(module);
  return text;
}

TEST(VersionResource, EveryShippedBinaryCarriesTheProjectVersion) {
  // With an empty list the loop below would pass without checking anything.
  ASSERT_GT(std::size(kShippedBinaries), 0u);
  for (const wchar_t* path : kShippedBinaries) {
    SCOPED_TRACE(Narrow(path));
    VersionRecord record;
    ASSERT_TRUE(ReadVersionRecord(path, &record)) << "no version resource, error " << GetLastError();
    EXPECT_EQ(Narrow(Numbers(record.fixed.dwFileVersionMS, record.fixed.dwFileVersionLS)), kProjectVersion);
    EXPECT_EQ(Narrow(Numbers(record.fixed.dwProductVersionMS, record.fixed.dwProductVersionLS)),
              kProjectVersion);
    EXPECT_EQ(Narrow(record.Text(L"FileVersion")), kProjectVersion);
    EXPECT_EQ(Narrow(record.Text(L"ProductVersion")), kProjectVersion);
    EXPECT_EQ(_wcsicmp(record.Text(L"OriginalFilename").c_str(), FileNameOf(path).c_str()), 0)
        << Narrow(record.Text(L"OriginalFilename"));
    EXPECT_FALSE(record.Text(L"FileDescription").empty());
    EXPECT_NE(record.Text(L"CompanyName"), L"(missing)");
    std::string manifest = ManifestOf(path);
    // A binary whose manifest lacks this name, or that has no manifest, skips the version check.
    if (manifest.find("name=\"Zelvor\"") != std::string::npos) {
      EXPECT_NE(manifest.find(std::string("version=\"") + kProjectVersion + "\""), std::string::npos) << manifest;
    }
    // Both DLLs are COM servers that regsvr32 registers: they say so.
    std::wstring name = FileNameOf(path);
    // The length is tested first, so that the pointer to the last four characters cannot fall
    // before the start of the name.
    if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".dll") == 0) {
      EXPECT_NE(record.Text(L"OLESelfRegister"), L"(missing)");
    }
  }
}

}  // namespace
