// The registry script reader, and registration and unregistration as the script asks, on a
// registry in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/apply_registry_script.h"
#include "com/registry_script.h"
#include "tests/com/memory_registry.h"

namespace {

std::string Utf8(const std::u16string& text) { return CMemoryRegistry::Utf8(text); }

// A script that does not parse is reported with the parser's message, and the test goes on with
// whatever the parser left in script.
CRegistryScript Parse(const std::u16string& text, const RegistryReplacements& replacements = {}) {
  CRegistryScript script;
  std::u16string error;
  EXPECT_TRUE(ParseRegistryScript(text, replacements, &script, &error)) << Utf8(error);
  return script;
}

TEST(RegistryScriptTest, ReadsKeysKeywordsValuesAndReplacements) {
  // Inside quotes a doubled percent sign stands for one and a doubled quote for one, so
  // '%%SystemRoot%%\it''s' reads as %SystemRoot%\it's, while the single signs around MODULE ask
  // for a replacement.
  CRegistryScript script = Parse(
      u"HKCR\n{\n"
      u"  NoRemove CLSID\n  {\n"
      u"    ForceRemove {ABC} = s 'Thing Class'\n    {\n"
      u"      InprocServer32 = s '%MODULE%'\n      {\n        val ThreadingModel = s 'both'\n      }\n"
      u"      'Key with spaces' = e '%%SystemRoot%%\\it''s'\n"
      u"    }\n  }\n"
      u"  delete Old\n"
      u"}\n"
      u"HKEY_LOCAL_MACHINE { Software { val Count = d '0x10' val Other = d 42 } }\n",
      {{u"MODULE", u"C:\\O'Brien\\x.dll"}});
  ASSERT_EQ(script.size(), 2u);
  EXPECT_EQ(script[0].root, RegistryRoot::kClassesRoot);
  ASSERT_EQ(script[0].keys.size(), 2u);
  const CRegistryScriptKey& clsid = script[0].keys[0];
  EXPECT_EQ(clsid.name, u"CLSID");
  EXPECT_EQ(clsid.keyword, RegistryKeyword::kNoRemove);
  // CLSID has no "=" after its name, which must stay distinct from a default value that is empty.
  EXPECT_FALSE(clsid.hasDefault);
  ASSERT_EQ(clsid.subkeys.size(), 1u);
  const CRegistryScriptKey& thing = clsid.subkeys[0];
  EXPECT_EQ(thing.keyword, RegistryKeyword::kForceRemove);
  EXPECT_EQ(Utf8(thing.defaultValue.text), "Thing Class");
  ASSERT_EQ(thing.subkeys.size(), 2u);
  // A replacement holding a quote stays one value: it is put in after the quotes are read.
  EXPECT_EQ(Utf8(thing.subkeys[0].defaultValue.text), "C:\\O'Brien\\x.dll");
  ASSERT_EQ(thing.subkeys[0].namedValues.size(), 1u);
  EXPECT_EQ(Utf8(thing.subkeys[0].namedValues[0].first), "ThreadingModel");
  EXPECT_EQ(Utf8(thing.subkeys[1].name), "Key with spaces");
  EXPECT_EQ(thing.subkeys[1].defaultValue.type, CRegistryValue::Type::kExpandString);
  EXPECT_EQ(Utf8(thing.subkeys[1].defaultValue.text), "%SystemRoot%\\it's");
  // A key to delete stands in the same list as the keys to create, in script order. The keyword is
  // in small letters here and capitalised in kScript, and both are accepted.
  EXPECT_EQ(script[0].keys[1].keyword, RegistryKeyword::kDelete);

  // The long name of a root means the same as the short form used for HKCR.
  EXPECT_EQ(script[1].root, RegistryRoot::kLocalMachine);
  const auto& values = script[1].keys[0].namedValues;
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].second.type, CRegistryValue::Type::kDword);
  // Numbers may be hexadecimal or decimal, quoted or not: '0x10' is 16.
  EXPECT_EQ(values[0].second.number, 16u);
  EXPECT_EQ(values[1].second.number, 42u);
}

TEST(RegistryScriptTest, RefusesBrokenScriptsAndSaysWhere) {
  const struct {
    const char16_t* text;
    const char* error;
  } kCases[] = {
      {u"HKCR { a = s 'x'", "line 1: a block has no closing }"},
      {u"HKXX { }", "line 1: unknown root key HKXX"},
      {u"HKCR\n{\n a = q 'x' }", "line 3: unknown value type q"},
      {u"HKCR { a = s 'x }", "line 1: a quoted word has no end"},
      {u"HKCR {\n\n a = s '%NOPE%' }", "line 3: nothing given for %NOPE%"},
      {u"HKCR { a { val n = d '4294967296' } }", "line 1: not a 32-bit number: 4294967296"},
      {u"HKCR { a { val n = d '-1' } }", "line 1: not a 32-bit number: -1"},
      {u"HKCR { val n = s 'x' }", "line 1: a named value right under a root"},
      {u"HKCR { NoRemove = s 'x' }", "line 1: expected a key name, found '='"},
      {u"HKCR a", "line 1: expected {"},
  };
  for (const auto& testCase : kCases) {
    CRegistryScript script;
    std::u16string error;
    EXPECT_FALSE(ParseRegistryScript(testCase.text, {}, &script, &error)) << Utf8(testCase.text);
    EXPECT_EQ(Utf8(error), testCase.error) << Utf8(testCase.text);
    // Several of these texts break off after a key was read, and even then the caller gets no part
    // of the script.
    EXPECT_TRUE(script.empty());
  }
}

// One key for each way of treating it: Thing.1 without a keyword, CLSID and Shared to be kept on
// unregistering, {ABC} to be made afresh, and Stale to be deleted. Shared also carries a value of
// the script's own and a kept subkey.
const char16_t kScript[] =
    u"HKCR\n{\n"
    u"  Thing.1 = s 'Thing Class' { CLSID = s '{ABC}' }\n"
    u"  NoRemove CLSID\n  {\n"
    u"    ForceRemove {ABC} = s 'Thing Class'\n    {\n"
    u"      InprocServer32 = s 'x.dll' { val ThreadingModel = s 'both' }\n"
    u"    }\n  }\n"
    u"  NoRemove Shared { val Mine = s 'yes' NoRemove Kept }\n"
    u"  Delete Stale\n"
    u"}\n";

TEST(RegistryScriptTest, RegisteringTwiceLeavesWhatOnceDoesAndForceRemoveStartsAfresh) {
  CRegistryScript script = Parse(kScript);
  CMemoryRegistry registry;
  // Creating Below creates Stale too, so Delete has to remove a key that still has a subkey.
  registry.CreateKey(RegistryRoot::kClassesRoot, u"Stale\\Below");
  // The small letters are deliberate. The registry keeps a key's first spelling, so {ABC} in the
  // expected result shows that the old key was deleted and made again, not reused with Leftover
  // taken out.
  registry.CreateKey(RegistryRoot::kClassesRoot, u"CLSID\\{abc}\\Leftover");
  ASSERT_TRUE(RegisterRegistryScript(script, registry));
  const std::set<std::string> once = registry.Dump();
  // The full set is compared, so a leftover key or value fails the test just as a missing one
  // does.
  EXPECT_EQ(once, (std::set<std::string>{
                      "HKCR\\Thing.1",
                      "HKCR\\Thing.1 [@] = Thing Class",
                      "HKCR\\Thing.1\\CLSID",
                      "HKCR\\Thing.1\\CLSID [@] = {ABC}",
                      "HKCR\\CLSID",
                      "HKCR\\CLSID\\{ABC}",
                      "HKCR\\CLSID\\{ABC} [@] = Thing Class",
                      "HKCR\\CLSID\\{ABC}\\InprocServer32",
                      "HKCR\\CLSID\\{ABC}\\InprocServer32 [@] = x.dll",
                      "HKCR\\CLSID\\{ABC}\\InprocServer32 [ThreadingModel] = both",
                      "HKCR\\Shared",
                      "HKCR\\Shared [Mine] = yes",
                      "HKCR\\Shared\\Kept",
                  }));
  // This time {ABC} already exists and is removed and rebuilt by ForceRemove, with the same
  // result.
  ASSERT_TRUE(RegisterRegistryScript(script, registry));
  EXPECT_EQ(registry.Dump(), once);
}

TEST(RegistryScriptTest, UnregisteringKeepsNoRemoveKeysAndWhatOthersAddedBelow) {
  CRegistryScript script = Parse(kScript);
  CMemoryRegistry registry;
  ASSERT_TRUE(RegisterRegistryScript(script, registry));
  // Three kinds of foreign entries: a subkey below a key the script made itself, a class beside
  // the script's own, and a value in a key that is kept.
  registry.CreateKey(RegistryRoot::kClassesRoot, u"Thing.1\\Theirs");
  registry.CreateKey(RegistryRoot::kClassesRoot, u"CLSID\\{Other}");
  registry.SetValue(RegistryRoot::kClassesRoot, u"Shared", u"TheirValue", CRegistryValue{});
  ASSERT_TRUE(UnregisterRegistryScript(script, registry));
  // The class key goes with its subkeys (they are processed first); Thing.1 keeps a foreign
  // subkey, so it stays with that subkey, but its own CLSID subkey goes.
  EXPECT_EQ(registry.Dump(), (std::set<std::string>{
                                 "HKCR\\Thing.1",
                                 "HKCR\\Thing.1 [@] = Thing Class",
                                 "HKCR\\Thing.1\\Theirs",
                                 "HKCR\\CLSID",
                                 "HKCR\\CLSID\\{Other}",
                                 "HKCR\\Shared",
                                 "HKCR\\Shared [TheirValue] = ",
                                 "HKCR\\Shared\\Kept",
                             }));
  // Nothing left of ours: a second unregistration finds nothing to do and succeeds.
  std::set<std::string> after = registry.Dump();
  ASSERT_TRUE(UnregisterRegistryScript(script, registry));
  EXPECT_EQ(registry.Dump(), after);
}

TEST(RegistryScriptTest, RegistrationStopsAtAKeyItCannotMake) {
  CRegistryScript script = Parse(kScript);
  CMemoryRegistry registry;
  // Spelled exactly as the script builds the path, without the root, since the registry compares
  // this text as it is.
  registry.FailCreating(u"CLSID\\{ABC}\\InprocServer32");
  EXPECT_FALSE(RegisterRegistryScript(script, registry));
  // Shared comes after CLSID in the script, so its absence shows that registration ended at the
  // failure and did not skip the one key. What was made before that is not looked at.
  EXPECT_EQ(registry.Dump().count("HKCR\\Shared"), 0u);
}

}  // namespace
