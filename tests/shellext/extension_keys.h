#pragma once
// The registry keys and values ZelvorExtension's registration leaves under HKCR, as lines of
// CMemoryRegistry::Dump ("HKCR\key", "HKCR\key [name] = text", "@" for the default value), for
// the in-memory and the real registration tests alike.
#include <set>
#include <string>

namespace extension_keys {

#define ZELVOR_CLSID_TEXT "{1D844D3C-5998-4705-85D4-B5DED2AADEA5}"

// What unregistration leaves: keys other components share, and the container class's handler
// entry, which the main program's uninstall removes with HKCR\Zelvor.
inline std::set<std::string> KeptKeys() {
  return {
      "HKCR\\CLSID",
      "HKCR\\*",
      "HKCR\\*\\ShellEx",
      "HKCR\\*\\ShellEx\\ContextMenuHandlers",
      "HKCR\\Zelvor",
      "HKCR\\Zelvor\\ShellEx",
      "HKCR\\Zelvor\\ShellEx\\ContextMenuHandlers",
      "HKCR\\Zelvor\\ShellEx\\ContextMenuHandlers\\" ZELVOR_CLSID_TEXT,
  };
}

inline std::set<std::string> RegisteredKeys(const std::string& modulePath) {
  std::set<std::string> keys = KeptKeys();
  keys.insert({
      "HKCR\\ZelvorExtension.ZelvorExtension.1",
      "HKCR\\ZelvorExtension.ZelvorExtension.1 [@] = ZelvorExtension Class",
      "HKCR\\ZelvorExtension.ZelvorExtension.1\\CLSID",
      "HKCR\\ZelvorExtension.ZelvorExtension.1\\CLSID [@] = " ZELVOR_CLSID_TEXT,
      "HKCR\\ZelvorExtension.ZelvorExtension",
      "HKCR\\ZelvorExtension.ZelvorExtension [@] = ZelvorExtension Class",
      "HKCR\\ZelvorExtension.ZelvorExtension\\CLSID",
      "HKCR\\ZelvorExtension.ZelvorExtension\\CLSID [@] = " ZELVOR_CLSID_TEXT,
      "HKCR\\CLSID\\" ZELVOR_CLSID_TEXT,
      "HKCR\\CLSID\\" ZELVOR_CLSID_TEXT " [@] = ZelvorExtension Class",
      "HKCR\\CLSID\\" ZELVOR_CLSID_TEXT "\\ProgID",
      "HKCR\\CLSID\\" ZELVOR_CLSID_TEXT "\\ProgID [@] = ZelvorExtension.ZelvorExtension.1",
      "HKCR\\CLSID\\" ZELVOR_CLSID_TEXT "\\VersionIndependentProgID",
      "HKCR\\CLSID\\" ZELVOR_CLSID_TEXT "\\VersionIndependentProgID [@] = ZelvorExtension.ZelvorExtension",
      "HKCR\\CLSID\\" ZELVOR_CLSID_TEXT "\\InprocServer32",
      "HKCR\\CLSID\\" ZELVOR_CLSID_TEXT "\\InprocServer32 [@] = " + modulePath,
      "HKCR\\CLSID\\" ZELVOR_CLSID_TEXT "\\InprocServer32 [ThreadingModel] = both",
      "HKCR\\*\\ShellEx\\ContextMenuHandlers\\Zelvor",
      "HKCR\\*\\ShellEx\\ContextMenuHandlers\\Zelvor [@] = " ZELVOR_CLSID_TEXT,
      "HKCR\\.zlv",
      "HKCR\\.zlv [@] = Zelvor",
  });
  return keys;
}

}  // namespace extension_keys
