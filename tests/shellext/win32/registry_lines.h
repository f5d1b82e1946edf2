#pragma once
// The real registry's keys that ZelvorExtension's registration touches, read back as lines in
// CMemoryRegistry::Dump's form, so the real registration compares with extension_keys.h.
#include <windows.h>

#include <set>
#include <string>

namespace extension_test {

// The shared parents (keys only) and every key and value under those the extension owns,
// HKCR\Zelvor included.
std::set<std::string> ExtensionKeys();
bool ClassesKeyExists(const wchar_t* path);

// Where RegisterTypeLib puts the type library and the dual interface.
extern const wchar_t kTypeLibraryKey[];
extern const wchar_t kInterfaceKey[];

}  // namespace extension_test
