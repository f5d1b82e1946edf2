// The folder picker's checks of a typed folder and the questions it asks.
#include <gtest/gtest.h>

#include <set>

#include "platform/path.h"
#include "ui/folder_check.h"

namespace {

using platform::Utf16ToUtf8;

// Folders that exist, and what was created; a creation under a missing drive fails.
class CFakeFolders : public FolderSystem {
 public:
  // An exact lookup in the set, so a folder exists if it was listed at the start or created
  // successfully since.
  bool IsFolder(const std::u16string& path) override { return existing.count(path) > 0; }
  void CreateFolder(const std::u16string& path) override {
    // Recorded before the outcome is known, so created lists attempts, failed ones included.
    created.push_back(path);
    // rfind with position 0 tests whether the path starts with "C:\". A failure is silent, as the
    // method returns nothing, so the tested code has to ask IsFolder afterwards to learn the
    // outcome.
    if (path.rfind(u"C:\\", 0) == 0) existing.insert(path);
  }
  std::set<std::u16string> existing = {u"C:\\", u"C:\\data"};
  std::vector<std::u16string> created;
};

// Gives the same answer to each question and keeps questions and warnings in one list, marked "? "
// and "! ", so a test can check the texts, their kind and their order together.
class CScriptedPrompts : public FolderPrompts {
 public:
  explicit CScriptedPrompts(bool yes) : m_yes(yes) {}
  bool AskYesNo(const std::u16string& question) override {
    seen.push_back("? " + Utf16ToUtf8(question));
    return m_yes;
  }
  void Warn(const std::u16string& text) override { seen.push_back("! " + Utf16ToUtf8(text)); }
  std::vector<std::string> seen;

 private:
  bool m_yes;
};

TEST(IsValidFolderName, Table) {
  // Dots and spaces are refused at the edges of a name but accepted inside it: "a.b" and "my films
  // 2024" pass, while "name." and " lead" do not.
  const std::pair<std::u16string, bool> cases[] = {
      {u"films", true},  {u"my films 2024", true}, {u"电影", true},  {u"a.b", true},   {u"", false},
      {u".", false},     {u"..", false},           {u".hidden", false}, {u"name.", false}, {u" lead", false},
      {u"trail ", false}, {u"\tx", false},         {u"a*b", false}, {u"a\"b", false},   {u"a/b", false},
      {u"a:b", false},   {u"a<b", false},          {u"a>b", false}, {u"a?b", false},    {u"a\\b", false},
      {u"a|b", false},
  };
  for (const auto& [name, valid] : cases) EXPECT_EQ(IsValidFolderName(name), valid) << Utf16ToUtf8(name);
}

TEST(CheckFolderPath, CheckOnlyTable) {
  // Without create mode the path is judged by its text alone: "z:\films" and "C:\new\sub" are
  // valid although the fake has neither. A closing backslash is accepted just for the root.
  const std::pair<std::u16string, int> cases[] = {
      {u"C:\\", kFolderValid},         {u"z:\\films", kFolderValid},   {u"C:\\new\\sub", kFolderValid},
      {u"C:\\电影\\2024", kFolderValid}, {u"", kFolderInvalid},          {u"C:", kFolderInvalid},
      {u"C:\\a*b", kFolderInvalid},    {u"C:\\.hidden", kFolderInvalid}, {u"C:\\name.", kFolderInvalid},
      {u"C:\\data\\", kFolderInvalid}, {u"C:\\a\\\\b", kFolderInvalid}, {u"D:relative", kFolderInvalid},
      {u"\\\\server\\share", kFolderInvalid}, {u"1:\\x", kFolderInvalid}, {u"C:/x", kFolderInvalid},
      {u"C:\\" + std::u16string(256, u'x'), kFolderValid},       // 259 units: the buffer's limit
      {u"C:\\" + std::u16string(257, u'x'), kFolderInvalid},     // longer: refused, never cut
  };
  CFakeFolders folders;
  for (const auto& [path, result] : cases) {
    EXPECT_EQ(CheckFolderPath(path, false, folders), result) << Utf16ToUtf8(path);
  }
  // One fake served all rows, so this shows that none of them, valid or not, tried to create a
  // folder.
  EXPECT_TRUE(folders.created.empty());
}

TEST(CheckFolderPath, CreateModeMakesEveryLevel) {
  CFakeFolders folders;
  EXPECT_EQ(CheckFolderPath(u"C:\\new\\sub", true, folders), kFolderValid);
  // The parent has to come before its child. The root "C:\" exists already and is not created
  // again.
  EXPECT_EQ(folders.created, (std::vector<std::u16string>{u"C:\\new", u"C:\\new\\sub"}));
  EXPECT_EQ(CheckFolderPath(u"Q:\\", true, folders), kFolderCannotCreate);
  EXPECT_EQ(CheckFolderPath(u"Q:\\x\\y", true, folders), kFolderCannotCreate);
  // A bad name is reported as invalid and not as a failed creation, even in create mode and below
  // a level that could be made.
  EXPECT_EQ(CheckFolderPath(u"C:\\ok\\bad*", true, folders), kFolderInvalid);
}

TEST(ValidateFolder, AsksAndRefusesWithTheTexts) {
  struct Case {
    std::u16string path;
    bool answerYes;
    int result;
    std::vector<std::string> seen;
  };
  const std::string ask = "? The folder:\n\nC:\\new\\sub\n\ndoes not exist. Do you want the folder to be created?";
  const std::string askQ = "? The folder:\n\nQ:\\\n\ndoes not exist. Do you want the folder to be created?";
  // An existing folder raises no question, and a malformed path is warned about without one. A
  // "no" ends with -1 and no warning, while a failed creation shows the question first and then
  // the warning.
  const Case cases[] = {
      {u"C:\\data", true, 0, {}},
      {u"C:\\", true, 0, {}},
      {u"C:\\new\\sub", true, 0, {ask}},
      {u"C:\\new\\sub", false, -1, {ask}},
      {u"C:\\a*b", true, kFolderInvalid, {"! The folder:\n\nC:\\a*b\n\nis invalid. Please reenter."}},
      {u"Q:\\", true, kFolderCannotCreate, {askQ, "! The folder:\n\nQ:\\\n\ncan not be created. Please double check."}},
  };
  for (const Case& c : cases) {
    // Each case needs its own folders: the third creates "C:\new\sub", and with a shared fake the
    // fourth would find it there and ask nothing.
    CFakeFolders folders;
    CScriptedPrompts prompts(c.answerYes);
    EXPECT_EQ(ValidateFolder(c.path, prompts, folders), c.result) << Utf16ToUtf8(c.path);
    EXPECT_EQ(prompts.seen, c.seen) << Utf16ToUtf8(c.path);
    // The folder must exist exactly when the result is 0, so an answer of "no" must not have
    // created it.
    EXPECT_EQ(folders.IsFolder(c.path), c.result == 0) << Utf16ToUtf8(c.path);
  }
}

}  // namespace
