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
#include "tests/shellext/extension_keys.h"

namespace {

// The checks are EXPECT because ASSERT needs a function that returns void; after a failed one the
// script is still returned. The path given for MODULE must be the one the tests pass to
// RegisteredKeys.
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

TEST(ExtensionRegistrationTest, RegistersItsKeysOnceAndUnregistrationLeavesTheSharedOnes) {
  CRegistryScript script = ReadScript();
  CMemoryRegistry registry;
  ASSERT_TRUE(RegisterRegistryScript(script, registry));
  // The second registration must change nothing. The dump is compared as a whole set, so a line
  // too many fails just as a missing one does.
  ASSERT_TRUE(RegisterRegistryScript(script, registry));
  EXPECT_EQ(registry.Dump(), extension_keys::RegisteredKeys("C:\\Program Files\\Zelvor\\ZelvorExtension.dll"));

  ASSERT_TRUE(UnregisterRegistryScript(script, registry));
  EXPECT_EQ(registry.Dump(), extension_keys::KeptKeys());
}

TEST(ExtensionRegistrationTest, ForceRemoveKeysStartAfreshAndWhatOthersAddStays) {
  CRegistryScript script = ReadScript();
  CMemoryRegistry registry;
  // Both keys exist before registration: the one below .zlv goes with the old .zlv tree, while the
  // one below the shared handlers key stays to the end.
  registry.CreateKey(RegistryRoot::kClassesRoot, u".zlv\\OpenWithProgids");
  registry.CreateKey(RegistryRoot::kClassesRoot, u"*\\ShellEx\\ContextMenuHandlers\\Other");
  ASSERT_TRUE(RegisterRegistryScript(script, registry));
  EXPECT_EQ(registry.Dump().count("HKCR\\.zlv\\OpenWithProgids"), 0u);

  // Added after registration, so that only unregistration meets it. The parent key then stays with
  // its default value, for the sake of this subkey, while the parent's own CLSID key goes.
  registry.CreateKey(RegistryRoot::kClassesRoot, u"ZelvorExtension.ZelvorExtension\\Theirs");
  ASSERT_TRUE(UnregisterRegistryScript(script, registry));
  std::set<std::string> expected = extension_keys::KeptKeys();
  expected.insert({"HKCR\\*\\ShellEx\\ContextMenuHandlers\\Other", "HKCR\\ZelvorExtension.ZelvorExtension",
                   "HKCR\\ZelvorExtension.ZelvorExtension [@] = ZelvorExtension Class",
                   "HKCR\\ZelvorExtension.ZelvorExtension\\Theirs"});
  EXPECT_EQ(registry.Dump(), expected);
}

}  // namespace
