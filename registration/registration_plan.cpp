/*
 * Turns the paths it is given into ordered lists of steps and registry changes, as plain data.
 * RegistrationSteps sets the order of the actions, and the two FileAssociation functions supply
 * the keys behind its association step.
 */
#include "registration/registration_plan.h"

namespace {

constexpr char16_t kPlayerTail[] = u"\\Program Files\\Windows Media Player\\wmplayer.exe";
constexpr char16_t kUserExplorerChoice[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.zlv";

// A path without a backslash comes back whole, whereas ProgramFolderOf gives an empty string for
// it.
std::u16string BeforeLastBackslash(const std::u16string& path) {
  size_t cut = path.rfind(u'\\');
  return cut == std::u16string::npos ? path : path.substr(0, cut);
}

}  // namespace

std::vector<RegistrationStep> RegistrationSteps(bool install, const std::u16string& programFolder) {
  std::vector<RegistrationStep> steps;
  if (!programFolder.empty()) {
    const std::u16string mode = install ? u" /s" : u" /u /s";
    for (const char16_t* dll : {u"Tesmora.dll", u"ZelvorExtension.dll"}) {
      // Installing from C:\Zelvor gives "C:\Zelvor\Tesmora.dll" /s, with the quotes around the
      // path only.
      steps.push_back({RegistrationAction::kRunRegsvr32, u"\"" + programFolder + u"\\" + dll + u"\"" + mode});
    }
  }
  steps.push_back({install ? RegistrationAction::kWriteFileAssociation : RegistrationAction::kDeleteFileAssociation, u""});
  return steps;
}

FileAssociationChange FileAssociationToWrite(const std::u16string& windowsFolder, const std::u16string& programPath) {
  const std::u16string player = GetMediaPlayerPath(windowsFolder);
  FileAssociationChange change;
  change.treesToDelete.push_back({RegistryRoot::kCurrentUser, kUserExplorerChoice});
  // A negative number after the comma names an icon by resource id, not by its index in the file.
  change.valuesToSet.push_back({RegistryRoot::kClassesRoot, u"Zelvor\\DefaultIcon", player + u",-120"});
  change.valuesToSet.push_back({RegistryRoot::kClassesRoot, u"Zelvor\\shell\\open\\command", u"\"" + player + u"\" /Open \"%L\""});
  if (!programPath.empty()) {
    change.valuesToSet.push_back({RegistryRoot::kClassesRoot, u"Zelvor\\shell\\play", u"用默认播放器播放"});
    change.valuesToSet.push_back(
        {RegistryRoot::kClassesRoot, u"Zelvor\\shell\\play\\command", u"\"" + programPath + u"\" play -file \"%L\""});
  }
  return change;
}

FileAssociationChange FileAssociationToDelete() {
  FileAssociationChange change;
  // Deleting the whole Zelvor tree also removes the play verb, whether or not it was written.
  change.treesToDelete = {{RegistryRoot::kCurrentUser, kUserExplorerChoice},
                          {RegistryRoot::kClassesRoot, u"Zelvor"},
                          {RegistryRoot::kClassesRoot, u".zlv"}};
  return change;
}

std::u16string GetMediaPlayerPath(const std::u16string& windowsFolder) {
  return BeforeLastBackslash(windowsFolder) + kPlayerTail;
}

std::u16string ProgramFolderOf(const std::u16string& programPath) {
  size_t cut = programPath.rfind(u'\\');
  // For C:\zelvor.exe this is C:, which RegistrationSteps joins with a backslash; an empty result
  // makes it leave out the regsvr32 steps.
  return cut == std::u16string::npos ? std::u16string() : programPath.substr(0, cut);
}
