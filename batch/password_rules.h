#pragma once
// What the password dialogs decide when the user presses OK: accept, or which message to show
// (text, title, icon) while the dialog stays open. The windows only show the verdict.
#include <cstdint>
#include <functional>
#include <string>

class CEncryptFile;

enum class MessageIcon { kNone, kWarning };

// Why a password was refused, for front ends that say it in their own words.
enum class PasswordProblem {
  kNone,
  kEmpty,
  kRepeatDiffers,
  kWrong,
  kOldEmpty,
  kConfirmationEmpty,
  kNewRepeatDiffers,
  kNotInCodePage,  // a new password that the ANSI code page would weaken
};

struct PasswordVerdict {
  bool accepted = false;
  PasswordProblem problem = PasswordProblem::kNone;
  std::u16string text;  // the message when not accepted
  std::u16string title;
  MessageIcon icon = MessageIcon::kNone;
  uint32_t codePage = 0;  // kNotInCodePage: the code page that cannot hold the password
};

// A new password must survive the ANSI code page it is hashed in: a character the code page
// lacks would become '?' (or a look-alike), and any password with the same number of such
// characters would open the container. Refused under title with icon when it does not.
PasswordVerdict CheckPasswordFitsCodePage(const std::u16string& password, const std::u16string& title,
                                          MessageIcon icon);

// A new password typed twice (the set-password dialog). A password typed twice to open what
// exists (isNew false) need not fit the code page: containers made with such passwords open.
PasswordVerdict CheckNewPassword(const std::u16string& password, const std::u16string& confirmation,
                                 const std::u16string& programName, bool isNew = true);
// The password of one opened container (the per-container dialog, titled caption).
PasswordVerdict CheckContainerPassword(const std::u16string& password, CEncryptFile& container,
                                       const std::u16string& caption);
// The same for a container that opens(password) tests (the player plug-in's dialog).
PasswordVerdict CheckContainerPassword(const std::u16string& password,
                                       const std::function<bool(const std::u16string&)>& opens,
                                       const std::u16string& caption);
// Old and new password of the container at containerPath (the change-password dialog). A
// container that cannot be opened accepts any old password: the command reports it later; an
// empty containerPath names none, and nothing is opened. Only
// the new password must fit the code page: the old one opens what exists.
// A format-2 container hashes its password as typed: the code page does not matter for it, nor
// where the caller says that no container of the change is of format 1 (anyFormatOne false).
PasswordVerdict CheckPasswordChange(const std::u16string& oldPassword, const std::u16string& newPassword,
                                    const std::u16string& confirmation, const std::u16string& containerPath,
                                    const std::u16string& programName, bool anyFormatOne = true);

// Whether password opens the container at path, of either format: 1 it does, 0 it does not, -1
// the path does not open as a container. A format-1 container is opened for writing, as the
// commands that use it will open it.
int PasswordOpensContainer(const std::u16string& path, const std::u16string& password);
// Whether path opens as a container of either format (format 1 as PasswordOpensContainer opens it).
bool OpensAsContainerOfEitherFormat(const std::u16string& path);

// Overwrites a password string's characters before it is emptied.
void WipePassword(std::u16string* text);
