#include "registration/registration_plan.h"

namespace {

constexpr char16_t kPlayerTail[] = u"\\Program Files\\Windows Media Player\\wmplayer.exe";
constexpr char16_t kUserExplorerChoice[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.zlv";

std::u16string BeforeLastBackslash(const std::u16string& path) {
  size_t cut = path.rfind(u'\\');
  return cut == std::u16string::npos ? path : path.substr(0, cut);
}

}  // namespace

std::vector<RegistrationStep> RegistrationSteps(bool install) {
  if (install) {
    return {{RegistrationAction::kRunRegsvr32, u"Tesmora.dll /s"},
            {RegistrationAction::kRunRegsvr32, u"ZelvorExtension.dll /s"},
            {RegistrationAction::kWriteFileAssociation, u""}};
  }
  return {{RegistrationAction::kRunRegsvr32, u"Tesmora.dll /u /s"},
          {RegistrationAction::kRunRegsvr32, u"ZelvorExtension.dll /u /s"},
          {RegistrationAction::kDeleteFileAssociation, u""}};
}

FileAssociationChange FileAssociationToWrite(const std::u16string& windowsFolder) {
  const std::u16string player = GetMediaPlayerPath(windowsFolder);
  FileAssociationChange change;
  change.treesToDelete.push_back({RegistryRoot::kCurrentUser, kUserExplorerChoice});
  change.valuesToSet.push_back({RegistryRoot::kClassesRoot, u"Zelvor\\DefaultIcon", player + u",-120"});
  change.valuesToSet.push_back({RegistryRoot::kClassesRoot, u"Zelvor\\shell\\open\\command", player + u" /Open \"%L\""});
  return change;
}

FileAssociationChange FileAssociationToDelete() {
  FileAssociationChange change;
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
  return cut == std::u16string::npos ? std::u16string() : programPath.substr(0, cut);
}
