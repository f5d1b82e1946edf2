/*
 * Turns the listed paths into what a command acts on: a first path that opens, a filled request,
 * or a container to re-key. The functions keep no state between calls, so RekeyContainer opens the
 * chosen file anew and reports its own outcome, whatever an earlier probe found. Messages are
 * pointers to the header's constant texts, so a caller has nothing to free.
 */
#include "ui/file_commands.h"

#include "batch/output_folder.h"
#include "batch/password_rules.h"
#include "crypto/container_v2_rekey.h"
#include "crypto/encrypt_file.h"
#include "platform/errors.h"
#include "job/large_file.h"
#include "ui/parameters_rules.h"

std::u16string FirstOpenableFile(const std::vector<std::u16string>& paths) {
  for (const std::u16string& path : paths) {
    CLargeFile file;
    if (file.Open(path.c_str(), platform::kOpenExisting)) return path;
  }
  return std::u16string();
}

std::u16string FirstContainer(const std::vector<std::u16string>& paths) {
  for (const std::u16string& path : paths) {
    if (OpensAsContainer(path)) return path;
  }
  return std::u16string();
}

bool OpensAsContainer(const std::u16string& path) { return OpensAsContainerOfEitherFormat(path); }

std::u16string CandidateFolder(const std::u16string& candidate) {
  size_t cut = candidate.rfind(u'\\');
  // "C:\a\b.avi" gives "C:\a", but "C:\b.avi" gives the bare "C:", which FolderForDialog
  // completes.
  return cut == std::u16string::npos ? candidate : candidate.substr(0, cut);
}

std::u16string FolderForDialog(const std::u16string& folder) {
  // On Windows a bare "C:" means the drive's current folder, not its root.
  if (!folder.empty() && folder.back() == u':') return folder + u'\\';
  return folder;
}

void FillBatchRequest(CZelvorArgs* args, bool encrypt, const std::vector<std::u16string>& usablePaths,
                      const std::u16string& outputFolder, const std::u16string& password, bool strongFormat) {
  args->encrypt = encrypt ? 1 : 0;
  args->format = ContainerFormatForRun(encrypt, strongFormat);
  args->files = usablePaths;
  args->outputFolder = TrimOutputFolder(outputFolder);
  args->password = password;
  // Carries the same choice as encrypt in other numbers (1 or 2 instead of 1 or 0), so the two
  // must change together.
  args->verb = encrypt ? 1 : 2;
}

namespace {

// A strong container keeps its cost; only its key block is rewritten.
const char16_t* RekeyStrongContainer(const std::u16string& path, const std::u16string& oldPassword,
                                     const std::u16string& newPassword) {
  if (ChangeStrongPassword(path, oldPassword.c_str(), newPassword.c_str(), nullptr)) return kRekeyDone;
  // The error code is read straight after the failed call, before another platform call can
  // replace it.
  return platform::LastErrorCode() == platform::kErrorInvalidPassword ? kRekeyWrongPassword : kRekeyOpenFailed;
}

}  // namespace

RekeyChoice ChooseRekeyContainer(const std::vector<std::u16string>& paths, const std::vector<size_t>& selectedRows) {
  RekeyChoice choice;
  if (paths.empty()) {
    choice.message = kNothingToRekey;
  } else if (selectedRows.empty()) {
    choice.message = kNothingSelected;
    choice.warning = true;
  } else {
    for (size_t row : selectedRows) {
      // Rows are tried in the order given, and one past the end is skipped: with three paths, rows
      // 1, 5, 2 test paths 1 and 2 only. On success message stays null.
      if (row < paths.size() && OpensAsContainer(paths[row])) {
        choice.container = paths[row];
        return choice;
      }
    }
    choice.message = kNothingToRekey;
  }
  return choice;
}

const char16_t* RekeyContainer(const std::u16string& path, const std::u16string& oldPassword,
                               const std::u16string& newPassword) {
  if (IsStrongContainerFile(path)) return RekeyStrongContainer(path, oldPassword, newPassword);
  CEncryptFile container;
  if (!container.Open(path.c_str())) return kRekeyOpenFailed;
  // The result is held until after Close, so the file is released whether or not the password was
  // changed.
  int changed = container.ChangePassword(oldPassword.c_str(), newPassword.c_str());
  container.Close();
  return changed ? kRekeyDone : kRekeyWrongPassword;
}
