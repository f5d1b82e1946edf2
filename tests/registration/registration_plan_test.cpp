#include "registration/registration_plan.h"

#include <gtest/gtest.h>

namespace {

TEST(RegistrationPlan, MediaPlayerOnTheWindowsDrive) {
  EXPECT_EQ(GetMediaPlayerPath(u"C:\\Windows"), u"C:\\Program Files\\Windows Media Player\\wmplayer.exe");
  EXPECT_EQ(GetMediaPlayerPath(u"D:\\WINNT"), u"D:\\Program Files\\Windows Media Player\\wmplayer.exe");
  EXPECT_EQ(GetMediaPlayerPath(u"C:\\"), u"C:\\Program Files\\Windows Media Player\\wmplayer.exe");
}

TEST(RegistrationPlan, ProgramFolder) {
  EXPECT_EQ(ProgramFolderOf(u"C:\\Program Files\\Zelvor\\zelvor.exe"), u"C:\\Program Files\\Zelvor");
  EXPECT_EQ(ProgramFolderOf(u"C:\\zelvor.exe"), u"C:");
  EXPECT_EQ(ProgramFolderOf(u"zelvor.exe"), u"");
  EXPECT_EQ(ProgramFolderOf(u"\\\\server\\share\\z.exe"), u"\\\\server\\share");
}

TEST(RegistrationPlan, StepsInOrder) {
  std::vector<RegistrationStep> install = RegistrationSteps(true);
  ASSERT_EQ(install.size(), 3u);
  EXPECT_EQ(install[0].action, RegistrationAction::kRunRegsvr32);
  EXPECT_EQ(install[0].parameters, u"Tesmora.dll /s");
  EXPECT_EQ(install[1].action, RegistrationAction::kRunRegsvr32);
  EXPECT_EQ(install[1].parameters, u"ZelvorExtension.dll /s");
  EXPECT_EQ(install[2].action, RegistrationAction::kWriteFileAssociation);

  std::vector<RegistrationStep> uninstall = RegistrationSteps(false);
  ASSERT_EQ(uninstall.size(), 3u);
  EXPECT_EQ(uninstall[0].parameters, u"Tesmora.dll /u /s");
  EXPECT_EQ(uninstall[1].parameters, u"ZelvorExtension.dll /u /s");
  EXPECT_EQ(uninstall[2].action, RegistrationAction::kDeleteFileAssociation);
}

TEST(RegistrationPlan, AssociationKeysAndValues) {
  const std::u16string userChoice = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.zlv";
  FileAssociationChange write = FileAssociationToWrite(u"C:\\Windows");
  ASSERT_EQ(write.treesToDelete.size(), 1u);
  EXPECT_EQ(write.treesToDelete[0].root, RegistryRoot::kCurrentUser);
  EXPECT_EQ(write.treesToDelete[0].path, userChoice);
  ASSERT_EQ(write.valuesToSet.size(), 2u);
  EXPECT_EQ(write.valuesToSet[0].root, RegistryRoot::kClassesRoot);
  EXPECT_EQ(write.valuesToSet[0].path, u"Zelvor\\DefaultIcon");
  EXPECT_EQ(write.valuesToSet[0].value, u"C:\\Program Files\\Windows Media Player\\wmplayer.exe,-120");
  EXPECT_EQ(write.valuesToSet[1].root, RegistryRoot::kClassesRoot);
  EXPECT_EQ(write.valuesToSet[1].path, u"Zelvor\\shell\\open\\command");
  EXPECT_EQ(write.valuesToSet[1].value, u"C:\\Program Files\\Windows Media Player\\wmplayer.exe /Open \"%L\"");

  FileAssociationChange remove = FileAssociationToDelete();
  EXPECT_TRUE(remove.valuesToSet.empty());
  ASSERT_EQ(remove.treesToDelete.size(), 3u);
  EXPECT_EQ(remove.treesToDelete[0].root, RegistryRoot::kCurrentUser);
  EXPECT_EQ(remove.treesToDelete[0].path, userChoice);
  EXPECT_EQ(remove.treesToDelete[1].root, RegistryRoot::kClassesRoot);
  EXPECT_EQ(remove.treesToDelete[1].path, u"Zelvor");
  EXPECT_EQ(remove.treesToDelete[2].root, RegistryRoot::kClassesRoot);
  EXPECT_EQ(remove.treesToDelete[2].path, u".zlv");
}

}  // namespace
