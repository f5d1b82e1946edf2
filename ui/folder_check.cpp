/*
 * Checks a typed drive path from left to right, one folder name at a time, and can create the
 * folders on the way. ValidateFolder first checks the text alone, then asks the user about a
 * missing folder, and only after a yes runs the check again with creation. Disk and user are
 * reached through FolderSystem and FolderPrompts, so both can be replaced.
 */
#include "ui/folder_check.h"

#include "platform/file_system.h"

namespace {

constexpr size_t kMaxPathUnits = 259;  // a 260-unit buffer with its terminator

class CSystemFolders : public FolderSystem {
 public:
  bool IsFolder(const std::u16string& path) override { return platform::IsFolder(path); }
  // No result is passed on; CheckFolderPath asks IsFolder afterwards instead.
  void CreateFolder(const std::u16string& path) override { platform::CreateFolder(path); }
};

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace

FolderSystem& SystemFolders() {
  // Made on the first call and shared by all callers, who must not delete it.
  static CSystemFolders folders;
  return folders;
}

bool IsValidFolderName(const std::u16string& name) {
  // Must come first: front and back need a non-empty string.
  if (name.empty()) return false;
  const std::u16string edges = u"\t .";
  if (edges.find(name.front()) != std::u16string::npos || edges.find(name.back()) != std::u16string::npos) return false;
  return name.find_first_of(u"\"*/:<>?\\|") == std::u16string::npos;
}

// A path longer than the picker's buffer is refused rather than cut: a cut path would create a
// folder other than the one typed.
int CheckFolderPath(const std::u16string& path, bool create, FolderSystem& folders) {
  // The lower limit also makes the three character reads below valid.
  if (path.size() < 3 || path.size() > kMaxPathUnits) return kFolderInvalid;
  if (!IsDriveLetter(path[0]) || path[1] != u':' || path[2] != u'\\') return kFolderInvalid;
  // A bare root has no level to create, so with create the drive must already be there.
  if (path.size() == 3) return create && !folders.IsFolder(path) ? kFolderCannotCreate : kFolderValid;
  // For "C:\a\b" the first round takes "a" and level "C:\a", the second "b" and the whole path, so
  // parents are made before children. A doubled backslash yields an empty name, which is invalid.
  for (size_t start = 3;;) {
    size_t end = path.find(u'\\', start);
    if (end == std::u16string::npos) end = path.size();
    if (!IsValidFolderName(path.substr(start, end - start))) return kFolderInvalid;
    if (create) {
      std::u16string level = path.substr(0, end);
      folders.CreateFolder(level);
      if (!folders.IsFolder(level)) return kFolderCannotCreate;
    }
    if (end == path.size()) return kFolderValid;
    if (end + 1 == path.size()) return kFolderInvalid;  // a trailing backslash
    start = end + 1;
  }
}

namespace {

int Refuse(const std::u16string& path, int check, FolderPrompts& prompts) {
  prompts.Warn(check == kFolderInvalid ? FolderInvalidText(path) : FolderCannotCreateText(path));
  return check;
}

}  // namespace

int ValidateFolder(const std::u16string& path, FolderPrompts& prompts, FolderSystem& folders) {
  // Without this pass, "C:\a\b?" would leave "C:\a" created before the bad name was met.
  int check = CheckFolderPath(path, false, folders);
  if (check != kFolderValid) return Refuse(path, check, prompts);
  if (folders.IsFolder(path)) return 0;
  if (!prompts.AskYesNo(FolderCreateQuestion(path))) return -1;
  check = CheckFolderPath(path, true, folders);
  return check == kFolderValid ? 0 : Refuse(path, check, prompts);
}

std::u16string FolderCreateQuestion(const std::u16string& path) {
  return u"The folder:\n\n" + path + u"\n\ndoes not exist. Do you want the folder to be created?";
}

std::u16string FolderInvalidText(const std::u16string& path) {
  return u"The folder:\n\n" + path + u"\n\nis invalid. Please reenter.";
}

std::u16string FolderCannotCreateText(const std::u16string& path) {
  return u"The folder:\n\n" + path + u"\n\ncan not be created. Please double check.";
}
