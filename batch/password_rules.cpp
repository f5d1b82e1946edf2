/*
 * Decides whether typed passwords are acceptable and returns a verdict carrying the message to
 * show. Each check stops at its first failure, testing the typed text before any container is
 * opened, so the order of the tests decides which message the user sees. The functions that take a
 * path try the format-1 class first and the strong reader only when that fails to open. No state
 * is kept between calls.
 */
#include "batch/password_rules.h"

#include <string>

#include "crypto/container_reader.h"
#include "crypto/container_v2_rekey.h"
#include "crypto/encrypt_file.h"
#include "crypto/password_keys.h"
#include "platform/codepage.h"
#include "platform/path.h"

namespace {

constexpr char16_t kPasswordEmpty[] = u"密码不能为空";
constexpr char16_t kPasswordsDiffer[] = u"两次密码不相同，请重新输入";
constexpr char16_t kPasswordWrong[] = u"密码错误，请重新输入";
constexpr char16_t kOldPasswordEmpty[] = u"原密码不能为空";
constexpr char16_t kConfirmationEmpty[] = u"确认密码不能为空";
constexpr char16_t kNewPasswordsDiffer[] = u"两次密码不一样";
constexpr char16_t kNotInCodePageBefore[] = u"密码中有代码页 ";
constexpr char16_t kNotInCodePageAfter[] = u" 无法表示的字符，请换用其他字符重新输入";

const char16_t* ProblemText(PasswordProblem problem) {
  switch (problem) {
    case PasswordProblem::kEmpty: return kPasswordEmpty;
    case PasswordProblem::kRepeatDiffers: return kPasswordsDiffer;
    case PasswordProblem::kWrong: return kPasswordWrong;
    case PasswordProblem::kOldEmpty: return kOldPasswordEmpty;
    case PasswordProblem::kConfirmationEmpty: return kConfirmationEmpty;
    case PasswordProblem::kNewRepeatDiffers: return kNewPasswordsDiffer;
    case PasswordProblem::kNotInCodePage:  // its text names the code page: made where it is found
    case PasswordProblem::kNone: break;
  }
  return u"";
}

PasswordVerdict Accept() {
  PasswordVerdict verdict;
  verdict.accepted = true;
  return verdict;
}

// accepted keeps its default of false. For kNotInCodePage the text comes back empty and the caller
// has to fill it in.
PasswordVerdict Refuse(PasswordProblem problem, const std::u16string& title, MessageIcon icon) {
  PasswordVerdict verdict;
  verdict.problem = problem;
  verdict.text = ProblemText(problem);
  verdict.title = title;
  verdict.icon = icon;
  return verdict;
}

}  // namespace

PasswordVerdict CheckPasswordFitsCodePage(const std::u16string& password, const std::u16string& title,
                                          MessageIcon icon) {
  // Read once, so that the test, the message and the verdict's codePage speak of the same code
  // page.
  const uint32_t codePage = platform::AnsiCodePage();
  if (platform::CodePageHolds(password, codePage)) return Accept();
  PasswordVerdict verdict = Refuse(PasswordProblem::kNotInCodePage, title, icon);
  std::string number = std::to_string(codePage);
  // For code page 936 the number stands between the two halves of the sentence.
  verdict.text = kNotInCodePageBefore + std::u16string(number.begin(), number.end()) + kNotInCodePageAfter;
  verdict.codePage = codePage;
  return verdict;
}

PasswordVerdict CheckNewPassword(const std::u16string& password, const std::u16string& confirmation,
                                 const std::u16string& programName, bool isNew) {
  // Tested before the comparison, so a repeat left blank is reported as empty, not as different.
  if (password.empty() || confirmation.empty()) return Refuse(PasswordProblem::kEmpty, u"", MessageIcon::kWarning);
  if (password != confirmation) return Refuse(PasswordProblem::kRepeatDiffers, programName, MessageIcon::kWarning);
  return isNew ? CheckPasswordFitsCodePage(password, programName, MessageIcon::kWarning) : Accept();
}

PasswordVerdict CheckContainerPassword(const std::u16string& password, CEncryptFile& container,
                                       const std::u16string& caption) {
  // The lambda turns the container's int result into a bool and selects the overload below. It
  // holds container by reference, which is enough because opens is called only during this call.
  return CheckContainerPassword(
      password, [&](const std::u16string& typed) { return container.CheckPassword(typed.c_str()) != 0; }, caption);
}

PasswordVerdict CheckContainerPassword(const std::u16string& password,
                                       const std::function<bool(const std::u16string&)>& opens,
                                       const std::u16string& caption) {
  // An empty password is refused here and never reaches opens.
  if (password.empty()) return Refuse(PasswordProblem::kEmpty, caption, MessageIcon::kWarning);
  if (!opens(password)) return Refuse(PasswordProblem::kWrong, caption, MessageIcon::kWarning);
  return Accept();
}

PasswordVerdict CheckPasswordChange(const std::u16string& oldPassword, const std::u16string& newPassword,
                                    const std::u16string& confirmation, const std::u16string& containerPath,
                                    const std::u16string& programName, bool anyFormatOne) {
  // The fields are tested in turn, each with its own message; both new ones are known to be filled
  // before they are compared.
  if (oldPassword.empty()) return Refuse(PasswordProblem::kOldEmpty, programName, MessageIcon::kNone);
  if (newPassword.empty()) return Refuse(PasswordProblem::kEmpty, programName, MessageIcon::kNone);
  if (confirmation.empty()) return Refuse(PasswordProblem::kConfirmationEmpty, programName, MessageIcon::kNone);
  if (newPassword != confirmation) return Refuse(PasswordProblem::kNewRepeatDiffers, programName, MessageIcon::kNone);
  const bool container = !containerPath.empty();
  // Skipped only when the caller rules out format 1 or the named container is strong. With an
  // empty path and anyFormatOne true the check runs, since the format is then unknown. When
  // anyFormatOne is false, the file is not looked at here.
  if (anyFormatOne && !(container && IsStrongContainerFile(containerPath))) {
    PasswordVerdict fits = CheckPasswordFitsCodePage(newPassword, programName, MessageIcon::kNone);
    if (!fits.accepted) return fits;
  }
  // Compared with 0, not with "other than 1": the -1 of a path that does not open must pass.
  if (container && PasswordOpensContainer(containerPath, oldPassword) == 0)
    return Refuse(PasswordProblem::kWrong, platform::FileNamePart(containerPath), MessageIcon::kNone);
  return Accept();
}

int PasswordOpensContainer(const std::u16string& path, const std::u16string& password) {
  CEncryptFile container;
  // Once the file opens as format 1 this answer is final; the strong reader is not asked as well.
  if (container.Open(path.c_str())) return container.CheckPassword(password.c_str()) ? 1 : 0;
  CContainerReader strong;
  // Format() must be 2, so a format-1 file that only this reader can open gives -1, the same as a
  // file that is no container.
  if (!strong.Open(path.c_str()) || strong.Format() != 2) return -1;
  return strong.CheckPassword(password.c_str()) ? 1 : 0;
}

bool OpensAsContainerOfEitherFormat(const std::u16string& path) {
  // Same order and same format test as PasswordOpensContainer, so a path accepted here does not
  // give -1 there as long as the file stays as it is.
  CEncryptFile container;
  if (container.Open(path.c_str())) return true;
  CContainerReader strong;
  return strong.Open(path.c_str()) && strong.Format() == 2;
}

void WipePassword(std::u16string* text) {
  // Has to precede clear(), which only sets the length to 0 and may leave the characters in
  // memory. The length is in bytes: 8 characters make 16. An empty string is fine, as [0] is then
  // its terminator and the length is 0. text must not be null.
  SecureWipe(&(*text)[0], text->size() * sizeof(char16_t));
  text->clear();
}
