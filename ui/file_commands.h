#pragma once
// What the main window's encrypt, decrypt and change-password commands decide about the listed
// files, given the rows' paths in list order. The window shows the results.
#include <string>
#include <vector>

#include "batch/zelvor_args.h"

constexpr char16_t kNothingToEncrypt[] = u"没有可以用于加密的文件";
constexpr char16_t kNothingToDecrypt[] = u"没有可以用于解密的文件";
constexpr char16_t kNothingToRekey[] = u"没有可以用于修改密码的文件";
constexpr char16_t kNothingSelected[] = u"没有选中的文件!\n";

// The row texts of a password change.
constexpr char16_t kRekeyDone[] = u"完成";
constexpr char16_t kRekeyWrongPassword[] = u"密码错误";
constexpr char16_t kRekeyOpenFailed[] = u"打开失败";

// The first path that opens as a plain file (read and write, no sharing; containers too), or
// empty. Each file is closed again at once.
std::u16string FirstOpenableFile(const std::vector<std::u16string>& paths);
// The first path that opens as a container, or empty.
std::u16string FirstContainer(const std::vector<std::u16string>& paths);
// True when the path opens as a container (closed again at once).
bool OpensAsContainer(const std::u16string& path);

// The default output folder for a candidate: its path up to the last backslash, or all of it.
std::u16string CandidateFolder(const std::u16string& candidate);
// The folder as the parameters dialog shows it: a bare drive such as C: gets its backslash.
std::u16string FolderForDialog(const std::u16string& folder);

// The request after an accepted parameters dialog: the usable rows' paths, the trimmed folder,
// the password, the mode and its verb (1 encrypt, 2 decrypt), and the format written (2 only
// for an encrypt run with strongFormat).
void FillBatchRequest(CZelvorArgs* args, bool encrypt, const std::vector<std::u16string>& usablePaths,
                      const std::u16string& outputFolder, const std::u16string& password, bool strongFormat = false);

// The container that the change-password dialog tests the old password on: the first selected
// row, in list order, that opens as a container. Otherwise the message to show instead (with a
// warning icon when nothing is selected).
struct RekeyChoice {
  std::u16string container;
  const char16_t* message = nullptr;
  bool warning = false;
};
RekeyChoice ChooseRekeyContainer(const std::vector<std::u16string>& paths, const std::vector<size_t>& selectedRows);

// Re-keys the container at path in place when oldPassword opens it; the row text of the
// result: done, wrong password, or could not be opened (plain files, read-only containers).
const char16_t* RekeyContainer(const std::u16string& path, const std::u16string& oldPassword,
                               const std::u16string& newPassword);
