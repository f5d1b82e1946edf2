/*
 * Checks the plan of registration as plain data: the paths derived from the Windows folder and the
 * program's path, the steps and their order, and the registry trees and values to change. The
 * functions under test hand back their plan as values, and the tests compare it with literals. The
 * folder cut from the program's path is what the steps are built from, so its odd forms, a bare
 * drive and the empty folder, come back as cases there.
 */
#include "registration/registration_plan.h"

#include <gtest/gtest.h>

namespace {

TEST(RegistrationPlan, MediaPlayerOnTheWindowsDrive) {
  EXPECT_EQ(GetMediaPlayerPath(u"C:\\Windows"), u"C:\\Program Files\\Windows Media Player\\wmplayer.exe");
  EXPECT_EQ(GetMediaPlayerPath(u"D:\\WINNT"), u"D:\\Program Files\\Windows Media Player\\wmplayer.exe");
  // Only the drive is taken from the Windows folder; a root that already ends in a backslash must
  // not give a doubled one.
  EXPECT_EQ(GetMediaPlayerPath(u"C:\\"), u"C:\\Program Files\\Windows Media Player\\wmplayer.exe");
}

TEST(RegistrationPlan, ProgramFolder) {
  EXPECT_EQ(ProgramFolderOf(u"C:\\Program Files\\Zelvor\\zelvor.exe"), u"C:\\Program Files\\Zelvor");
  // The cut is at the last backslash, which goes with the name, so the root of a drive is left as
  // a bare C: with no backslash. A name without a folder gives the empty string, for which the
  // steps below leave the DLLs out.
  EXPECT_EQ(ProgramFolderOf(u"C:\\zelvor.exe"), u"C:");
  EXPECT_EQ(ProgramFolderOf(u"zelvor.exe"), u"");
  EXPECT_EQ(ProgramFolderOf(u"\\\\server\\share\\z.exe"), u"\\\\server\\share");
}

// Each step as one line: regsvr32's parameters, or the association step.
std::vector<std::u16string> StepLines(const std::vector<RegistrationStep>& steps) {
  std::vector<std::u16string> lines;
  for (const RegistrationStep& step : steps) {
    // There is no default: an action without a case here adds no line, and the list comes out
    // shorter than expected.
    switch (step.action) {
      case RegistrationAction::kRunRegsvr32:
        lines.push_back(u"regsvr32 " + step.parameters);
        break;
      case RegistrationAction::kWriteFileAssociation:
        lines.push_back(u"write association");
        break;
      case RegistrationAction::kDeleteFileAssociation:
        lines.push_back(u"delete association");
        break;
    }
  }
  return lines;
}

// regsvr32 is given our DLLs by their full paths in the program folder, quoted, never by bare
// name: the system's DLL search would find a DLL of that name elsewhere.
TEST(RegistrationPlan, StepsInOrderWithTheDllsByFullPath) {
  const struct {
    const char* what;
    const char16_t* folder;
    std::vector<std::u16string> install, uninstall;
  } cases[] = {
      {"a folder with a space", u"C:\\Program Files\\Zelvor",
       {u"regsvr32 \"C:\\Program Files\\Zelvor\\Tesmora.dll\" /s",
        u"regsvr32 \"C:\\Program Files\\Zelvor\\ZelvorExtension.dll\" /s", u"write association"},
       {u"regsvr32 \"C:\\Program Files\\Zelvor\\Tesmora.dll\" /u /s",
        u"regsvr32 \"C:\\Program Files\\Zelvor\\ZelvorExtension.dll\" /u /s", u"delete association"}},
      {"the root of a drive", u"D:",
       {u"regsvr32 \"D:\\Tesmora.dll\" /s", u"regsvr32 \"D:\\ZelvorExtension.dll\" /s", u"write association"},
       {u"regsvr32 \"D:\\Tesmora.dll\" /u /s", u"regsvr32 \"D:\\ZelvorExtension.dll\" /u /s",
        u"delete association"}},
      {"a share and a Chinese name", u"\\\\server\\软件",
       {u"regsvr32 \"\\\\server\\软件\\Tesmora.dll\" /s", u"regsvr32 \"\\\\server\\软件\\ZelvorExtension.dll\" /s",
        u"write association"},
       {u"regsvr32 \"\\\\server\\软件\\Tesmora.dll\" /u /s",
        u"regsvr32 \"\\\\server\\软件\\ZelvorExtension.dll\" /u /s", u"delete association"}},
      {"no program folder: no DLL is looked for", u"", {u"write association"}, {u"delete association"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Whole lists are compared, so order counts: both directions handle the DLLs first, in the
    // same order, and the association last.
    EXPECT_EQ(StepLines(RegistrationSteps(true, c.folder)), c.install);
    EXPECT_EQ(StepLines(RegistrationSteps(false, c.folder)), c.uninstall);
  }
}

TEST(RegistrationPlan, AssociationKeysAndValues) {
  const std::u16string userChoice = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.zlv";
  // Windows and the program are on different drives and the program's folder has a space, so each
  // expected value shows which path it came from and whether it was quoted.
  FileAssociationChange write = FileAssociationToWrite(u"C:\\Windows", u"D:\\Zel vor\\zelvor.exe");
  ASSERT_EQ(write.treesToDelete.size(), 1u);
  EXPECT_EQ(write.treesToDelete[0].root, RegistryRoot::kCurrentUser);
  EXPECT_EQ(write.treesToDelete[0].path, userChoice);
  ASSERT_EQ(write.valuesToSet.size(), 4u);
  EXPECT_EQ(write.valuesToSet[0].root, RegistryRoot::kClassesRoot);
  EXPECT_EQ(write.valuesToSet[0].path, u"Zelvor\\DefaultIcon");
  // In an icon value a negative number after the comma names a resource by its identifier, not its
  // position.
  EXPECT_EQ(write.valuesToSet[0].value, u"C:\\Program Files\\Windows Media Player\\wmplayer.exe,-120");
  EXPECT_EQ(write.valuesToSet[1].root, RegistryRoot::kClassesRoot);
  EXPECT_EQ(write.valuesToSet[1].path, u"Zelvor\\shell\\open\\command");
  // The shell puts the file's path in place of %L; the quotes keep a path with spaces one
  // argument.
  EXPECT_EQ(write.valuesToSet[1].value, u"\"C:\\Program Files\\Windows Media Player\\wmplayer.exe\" /Open \"%L\"");
  EXPECT_EQ(write.valuesToSet[2].path, u"Zelvor\\shell\\play");
  EXPECT_EQ(write.valuesToSet[2].value, u"用默认播放器播放");
  EXPECT_EQ(write.valuesToSet[3].root, RegistryRoot::kClassesRoot);
  EXPECT_EQ(write.valuesToSet[3].path, u"Zelvor\\shell\\play\\command");
  EXPECT_EQ(write.valuesToSet[3].value, u"\"D:\\Zel vor\\zelvor.exe\" play -file \"%L\"");
  // Without a program path the plan shrinks from four values to two.
  EXPECT_EQ(FileAssociationToWrite(u"C:\\Windows", u"").valuesToSet.size(), 2u);

  FileAssociationChange remove = FileAssociationToDelete();
  EXPECT_TRUE(remove.valuesToSet.empty());
  ASSERT_EQ(remove.treesToDelete.size(), 3u);
  // This per-user tree is deleted on writing as well as on removal, since Explorer's own record
  // for the extension could outrank the class entries.
  EXPECT_EQ(remove.treesToDelete[0].root, RegistryRoot::kCurrentUser);
  EXPECT_EQ(remove.treesToDelete[0].path, userChoice);
  EXPECT_EQ(remove.treesToDelete[1].root, RegistryRoot::kClassesRoot);
  EXPECT_EQ(remove.treesToDelete[1].path, u"Zelvor");
  EXPECT_EQ(remove.treesToDelete[2].root, RegistryRoot::kClassesRoot);
  EXPECT_EQ(remove.treesToDelete[2].path, u".zlv");
}

}  // namespace
