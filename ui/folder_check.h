#pragma once
// The folder picker's checks of a typed folder: a drive path "X:\" followed by valid folder
// names, which may be created on request. Paths are Windows paths on every platform (the
// picker only runs on Windows); the file system is reached through FolderSystem.
#include <string>

enum FolderCheck { kFolderValid = 0, kFolderInvalid = 1, kFolderCannotCreate = 2 };

class FolderSystem {
 public:
  virtual ~FolderSystem() = default;
  virtual bool IsFolder(const std::u16string& path) = 0;
  virtual void CreateFolder(const std::u16string& path) = 0;  // an existing folder is fine
};
// The running system's folders.
FolderSystem& SystemFolders();

// The questions and refusals ValidateFolder puts to the user.
class FolderPrompts {
 public:
  virtual ~FolderPrompts() = default;
  virtual bool AskYesNo(const std::u16string& question) = 0;
  virtual void Warn(const std::u16string& text) = 0;
};

// False for an empty name, one that begins or ends with a tab, a space or a full stop (so "."
// and ".." too), or one that holds any of " * / : < > ? \ |.
bool IsValidFolderName(const std::u16string& name);

// kFolderValid, kFolderInvalid, or (create only) kFolderCannotCreate. With create, makes every
// missing level of the path; without, looks only at the text.
int CheckFolderPath(const std::u16string& path, bool create, FolderSystem& folders = SystemFolders());

// 0 when path names a usable folder: an existing one, or a missing one the user agreed to have
// created (and that was). Otherwise nonzero, after telling the user why, or -1 when the user
// declined the creation.
int ValidateFolder(const std::u16string& path, FolderPrompts& prompts, FolderSystem& folders = SystemFolders());

std::u16string FolderCreateQuestion(const std::u16string& path);
std::u16string FolderInvalidText(const std::u16string& path);
std::u16string FolderCannotCreateText(const std::u16string& path);
