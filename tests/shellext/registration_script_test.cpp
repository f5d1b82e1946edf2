// ZelvorExtension's registration script, registered and unregistered in a registry in memory:
// exactly the keys the extension owns, once however often it registers, and what unregistration
// must leave.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "com/apply_registry_script.h"
#include "com/registry_script.h"
#include "platform/path.h"
#include "tests/com/memory_registry.h"

namespace {

#define CLSID_TEXT "{1D844D3C-5998-4705-85D4-B5DED2AADEA5}"

CRegistryScript ReadScript() {
  std::ifstream file(ZELVOR_EXTENSION_SCRIPT, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_FALSE(text.str().empty()) << ZELVOR_EXTENSION_SCRIPT;
  CRegistryScript script;
  std::u16string error;
  EXPECT_TRUE(ParseRegistryScript(platform::Utf8ToUtf16(text.str()),
                                  {{u"MODULE", u"C:\\Program Files\\Zelvor\\ZelvorExtension.dll"}}, &script, &error))
      << platform::Utf16ToUtf8(error);
  return script;
}

const std::set<std::string> kKeptKeys = {
    "HKCR\\CLSID",
    "HKCR\\*",
    "HKCR\\*\\ShellEx",
    "HKCR\\*\\ShellEx\\ContextMenuHandlers",
    "HKCR\\Zelvor",
    "HKCR\\Zelvor\\ShellEx",
    "HKCR\\Zelvor\\ShellEx\\ContextMenuHandlers",
    "HKCR\\Zelvor\\ShellEx\\ContextMenuHandlers\\" CLSID_TEXT,
};

std::set<std::string> RegisteredKeys() {
  std::set<std::string> keys = kKeptKeys;
  keys.insert({
      "HKCR\\ZelvorExtension.ZelvorExtension.1",
      "HKCR\\ZelvorExtension.ZelvorExtension.1 [@] = ZelvorExtension Class",
      "HKCR\\ZelvorExtension.ZelvorExtension.1\\CLSID",
      "HKCR\\ZelvorExtension.ZelvorExtension.1\\CLSID [@] = " CLSID_TEXT,
      "HKCR\\ZelvorExtension.ZelvorExtension",
      "HKCR\\ZelvorExtension.ZelvorExtension [@] = ZelvorExtension Class",
      "HKCR\\ZelvorExtension.ZelvorExtension\\CLSID",
      "HKCR\\ZelvorExtension.ZelvorExtension\\CLSID [@] = " CLSID_TEXT,
      "HKCR\\CLSID\\" CLSID_TEXT,
      "HKCR\\CLSID\\" CLSID_TEXT " [@] = ZelvorExtension Class",
      "HKCR\\CLSID\\" CLSID_TEXT "\\ProgID",
      "HKCR\\CLSID\\" CLSID_TEXT "\\ProgID [@] = ZelvorExtension.ZelvorExtension.1",
      "HKCR\\CLSID\\" CLSID_TEXT "\\VersionIndependentProgID",
      "HKCR\\CLSID\\" CLSID_TEXT "\\VersionIndependentProgID [@] = ZelvorExtension.ZelvorExtension",
      "HKCR\\CLSID\\" CLSID_TEXT "\\InprocServer32",
      "HKCR\\CLSID\\" CLSID_TEXT "\\InprocServer32 [@] = C:\\Program Files\\Zelvor\\ZelvorExtension.dll",
      "HKCR\\CLSID\\" CLSID_TEXT "\\InprocServer32 [ThreadingModel] = both",
      "HKCR\\*\\ShellEx\\ContextMenuHandlers\\Zelvor",
      "HKCR\\*\\ShellEx\\ContextMenuHandlers\\Zelvor [@] = " CLSID_TEXT,
      "HKCR\\.zlv",
      "HKCR\\.zlv [@] = Zelvor",
  });
  return keys;
}

TEST(ExtensionRegistrationTest, RegistersItsKeysOnceAndUnregistrationLeavesTheSharedOnes) {
  CRegistryScript script = ReadScript();
  CMemoryRegistry registry;
  ASSERT_TRUE(RegisterRegistryScript(script, registry));
  ASSERT_TRUE(RegisterRegistryScript(script, registry));
  EXPECT_EQ(registry.Dump(), RegisteredKeys());

  ASSERT_TRUE(UnregisterRegistryScript(script, registry));
  EXPECT_EQ(registry.Dump(), kKeptKeys);
}

TEST(ExtensionRegistrationTest, ForceRemoveKeysStartAfreshAndWhatOthersAddStays) {
  CRegistryScript script = ReadScript();
  CMemoryRegistry registry;
  registry.CreateKey(RegistryRoot::kClassesRoot, u".zlv\\OpenWithProgids");
  registry.CreateKey(RegistryRoot::kClassesRoot, u"*\\ShellEx\\ContextMenuHandlers\\Other");
  ASSERT_TRUE(RegisterRegistryScript(script, registry));
  EXPECT_EQ(registry.Dump().count("HKCR\\.zlv\\OpenWithProgids"), 0u);

  registry.CreateKey(RegistryRoot::kClassesRoot, u"ZelvorExtension.ZelvorExtension\\Theirs");
  ASSERT_TRUE(UnregisterRegistryScript(script, registry));
  std::set<std::string> expected = kKeptKeys;
  expected.insert({"HKCR\\*\\ShellEx\\ContextMenuHandlers\\Other", "HKCR\\ZelvorExtension.ZelvorExtension",
                   "HKCR\\ZelvorExtension.ZelvorExtension [@] = ZelvorExtension Class",
                   "HKCR\\ZelvorExtension.ZelvorExtension\\Theirs"});
  EXPECT_EQ(registry.Dump(), expected);
}

}  // namespace
