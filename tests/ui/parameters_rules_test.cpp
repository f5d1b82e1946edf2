#include "ui/parameters_rules.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "platform/file_system.h"
#include "tests/batch/container_fixture.h"
#include "tests/test_support.h"

namespace {

// The checks stop at the first rule that applies; every refusal but the wrong password is
// titled with the program's name and has no icon.
TEST(ParametersRules, ChecksInOrder) {
  ASSERT_TRUE(platform::SetAnsiCodePage(1252));
  const struct {
    const char* name;
    int encrypt;
    const char16_t* folder;
    const char16_t* password;
    const char16_t* confirmation;
    const char16_t* message;  // null: accepted
    bool strongFormat = false;
  } cases[] = {
      {"all empty", 1, u"", u"", u"", u"保存路径不能为空"},
      {"folder empty though passwords match", 1, u"", u"pw", u"pw", u"保存路径不能为空"},
      {"password empty", 1, u"D:\\o", u"", u"pw", u"密码不能为空"},
      {"confirmation empty", 1, u"D:\\o", u"pw", u"", u"密码确认不能为空"},
      {"passwords differ", 1, u"D:\\o", u"pw", u"pw2", u"两次密码不正确"},
      {"letter case counts", 1, u"D:\\o", u"Pw", u"pw", u"两次密码不正确"},
      {"encrypt accepted", 1, u"D:\\o", u"pw", u"pw", nullptr},
      {"decrypt needs no confirmation", 0, u"D:\\o", u"pw", u"", nullptr},
      {"decrypt ignores a differing confirmation", 0, u"D:\\o", u"pw", u"other", nullptr},
      {"decrypt with an empty password", 0, u"D:\\o", u"", u"", u"密码不能为空"},
      {"a new password the code page lacks", 1, u"D:\\o", u"密码", u"密码",
       u"密码中有代码页 1252 无法表示的字符，请换用其他字符重新输入"},
      {"a new password the code page only approximates", 1, u"D:\\o", u"\uff50w", u"\uff50w",
       u"密码中有代码页 1252 无法表示的字符，请换用其他字符重新输入"},
      {"a password to decrypt with is taken as typed", 0, u"D:\\o", u"密码", u"", nullptr},
      {"the strong format takes the password as typed", 1, u"D:\\o", u"密码", u"密码", nullptr, true},
  };
  for (const auto& c : cases) {
    PasswordVerdict verdict = CheckWizardInput(c.encrypt, c.folder, c.password, c.confirmation, u"", u"zelvor", c.strongFormat);
    EXPECT_EQ(verdict.accepted, c.message == nullptr) << c.name;
    if (!c.message) continue;
    EXPECT_EQ(verdict.text, c.message) << c.name;
    EXPECT_EQ(verdict.title, u"zelvor") << c.name;
    EXPECT_EQ(verdict.icon, MessageIcon::kNone) << c.name;
  }
  platform::SetAnsiCodePage(0);
}

// Either format: a format-1 container and a strong one (format 2).
TEST(ParametersRules, DecryptTestsThePasswordOnTheCandidate) {
  for (int format : {1, 2}) {
    SCOPED_TRACE(format);
    test_support::ScratchFolder scratch;
    const std::u16string container = scratch.File(u"电影.avi.zlv");
    ASSERT_TRUE(format == 1 ? test_support::MakeContainer(container, u"电影.avi", "film", u"right")
                            : test_support::MakeStrongContainer(container, u"电影.avi", "film", u"right"));
    auto check = [&](const char16_t* password) {
      return CheckWizardInput(0, scratch.path(), password, u"", container, u"zelvor");
    };
    PasswordVerdict wrong = check(u"wrong");
    EXPECT_FALSE(wrong.accepted);
    EXPECT_EQ(wrong.text, u"密码错误，请重新输入");
    EXPECT_EQ(wrong.title, u"电影.avi.zlv");

    EXPECT_TRUE(check(u"right").accepted);

    // A candidate that no longer opens is not tested.
    ASSERT_TRUE(platform::DeleteFileAt(container));
    EXPECT_TRUE(check(u"wrong").accepted);
  }
}

// Only a remembered 1 ticks the strong-format box: nothing stored, or anything else, leaves
// format 1, the default; the box's state is remembered as 1 or 0 and read back the same.
TEST(ParametersRules, StrongFormatIsRememberedAsOneOnly) {
  EXPECT_FALSE(StrongFormatRemembered(false, 1));
  EXPECT_FALSE(StrongFormatRemembered(true, 0));
  EXPECT_FALSE(StrongFormatRemembered(true, 2));
  EXPECT_FALSE(StrongFormatRemembered(true, 0xFFFFFFFF));
  EXPECT_TRUE(StrongFormatRemembered(true, 1));
  for (bool ticked : {false, true}) EXPECT_EQ(StrongFormatRemembered(true, StrongFormatToRemember(ticked)), ticked);
}

}  // namespace
