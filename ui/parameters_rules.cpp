/*
 * Decides whether the parameters dialog may close, and maps the strong-format box to its stored
 * number and to a container format. The checks stop at the first refusal, so the user gets one
 * message at a time, and the container is tried last, with a password known not to be empty. No
 * control or setting is touched here: callers pass values in and show or store the results.
 */
#include "ui/parameters_rules.h"

#include "platform/path.h"

namespace {

constexpr char16_t kFolderEmpty[] = u"保存路径不能为空";
constexpr char16_t kPasswordEmpty[] = u"密码不能为空";
constexpr char16_t kConfirmationEmpty[] = u"密码确认不能为空";
constexpr char16_t kPasswordsDiffer[] = u"两次密码不正确";
constexpr char16_t kPasswordWrong[] = u"密码错误，请重新输入";

PasswordVerdict Refuse(const char16_t* text, const std::u16string& title) {
  PasswordVerdict verdict;
  verdict.text = text;
  verdict.title = title;
  return verdict;
}

}  // namespace

PasswordVerdict CheckWizardInput(int encrypt, const std::u16string& outputFolder, const std::u16string& password,
                                 const std::u16string& confirmation, const std::u16string& containerPath,
                                 const std::u16string& programName, bool strongFormat) {
  if (outputFolder.empty()) return Refuse(kFolderEmpty, programName);
  if (password.empty()) return Refuse(kPasswordEmpty, programName);
  if (encrypt) {
    if (confirmation.empty()) return Refuse(kConfirmationEmpty, programName);
    if (password != confirmation) return Refuse(kPasswordsDiffer, programName);
    // The strong format hashes the password as typed; format 1 hashes it in the code page.
    if (!strongFormat) {
      PasswordVerdict fits = CheckPasswordFitsCodePage(password, programName, MessageIcon::kNone);
      if (!fits.accepted) return fits;
    }
  }
  // Only a result of 0 refuses; any other value lets the password through.
  if (!containerPath.empty() && PasswordOpensContainer(containerPath, password) == 0)
    return Refuse(kPasswordWrong, platform::FileNamePart(containerPath));
  PasswordVerdict verdict;
  verdict.accepted = true;
  return verdict;
}

bool StrongFormatRemembered(bool stored, uint32_t value) { return stored && value == 1; }

uint32_t StrongFormatToRemember(bool ticked) { return ticked ? 1 : 0; }

// Reads as (encrypt && strongFormat) ? 2 : 1, so a decrypt run gives 1 even with strongFormat set.
int32_t ContainerFormatForRun(bool encrypt, bool strongFormat) { return encrypt && strongFormat ? 2 : 1; }
