#include "batch/password_rules.h"

#include <gtest/gtest.h>

#include "crypto/encrypt_file.h"
#include "platform/codepage.h"
#include "platform/path.h"
#include "tests/batch/container_fixture.h"
#include "tests/test_support.h"

namespace {

using platform::Utf16ToUtf8;

struct Expected {
  const char16_t* text;  // null: accepted
  std::u16string title;
  MessageIcon icon;
};

void ExpectVerdict(const PasswordVerdict& verdict, const Expected& expected) {
  if (!expected.text) {
    EXPECT_TRUE(verdict.accepted) << Utf16ToUtf8(verdict.text);
    return;
  }
  EXPECT_FALSE(verdict.accepted);
  EXPECT_EQ(Utf16ToUtf8(verdict.text), Utf16ToUtf8(expected.text));
  EXPECT_EQ(Utf16ToUtf8(verdict.title), Utf16ToUtf8(expected.title));
  EXPECT_EQ(verdict.icon, expected.icon);
}

const std::u16string kProgram = u"zelvor";

// Sets the ANSI code page for one test and puts the default back.
class CodePageScope {
 public:
  explicit CodePageScope(uint32_t codePage) { EXPECT_TRUE(platform::SetAnsiCodePage(codePage)); }
  ~CodePageScope() { platform::SetAnsiCodePage(0); }
};

TEST(PasswordRules, NewPasswordMustBeTypedTwiceAlike) {
  CodePageScope chinese(936);
  struct Case {
    std::u16string password, confirmation;
    Expected expected;
  } cases[] = {
      {u"", u"", {u"密码不能为空", u"", MessageIcon::kWarning}},
      {u"abc", u"", {u"密码不能为空", u"", MessageIcon::kWarning}},
      {u"", u"abc", {u"密码不能为空", u"", MessageIcon::kWarning}},
      {u"abc", u"abC", {u"两次密码不相同，请重新输入", kProgram, MessageIcon::kWarning}},
      {u"abc", u"abc ", {u"两次密码不相同，请重新输入", kProgram, MessageIcon::kWarning}},
      {u"密码abc", u"密码abc", {nullptr, u"", MessageIcon::kNone}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.password) + "/" + Utf16ToUtf8(c.confirmation));
    ExpectVerdict(CheckNewPassword(c.password, c.confirmation, kProgram), c.expected);
  }
}

class ContainerPasswordRules : public ::testing::Test {
 protected:
  void SetUp() override {
    path = scratch.File(u"clip.avi.zlv");
    ASSERT_TRUE(test_support::MakeContainer(path, u"clip.avi", "some bytes", u"Secret"));
  }
  test_support::ScratchFolder scratch;
  std::u16string path;
};

TEST_F(ContainerPasswordRules, OnlyTheContainersOwnPasswordOpensIt) {
  CEncryptFile container;
  ASSERT_TRUE(container.Open(path.c_str()));
  const std::u16string caption = u"ZelVOR 解密文件";
  ExpectVerdict(CheckContainerPassword(u"", container, caption), {u"密码不能为空", caption, MessageIcon::kWarning});
  ExpectVerdict(CheckContainerPassword(u"secret", container, caption),
                {u"密码错误，请重新输入", caption, MessageIcon::kWarning});
  ExpectVerdict(CheckContainerPassword(u"Secret", container, caption), {nullptr, u"", MessageIcon::kNone});
}

// Emptiness of all three fields is checked before the two new ones are compared, and those
// before the container is looked at.
TEST_F(ContainerPasswordRules, PasswordChangeChecksInOrder) {
  const std::u16string missing = scratch.File(u"missing.zlv");
  const std::u16string strong = scratch.File(u"strong.zlv");
  ASSERT_TRUE(test_support::MakeStrongContainer(strong, u"clip.avi", "clip", u"Secret"));
  struct Case {
    std::u16string oldPassword, newPassword, confirmation, container;
    Expected expected;
  } cases[] = {
      {u"", u"", u"", path, {u"原密码不能为空", kProgram, MessageIcon::kNone}},
      {u"", u"n", u"m", path, {u"原密码不能为空", kProgram, MessageIcon::kNone}},
      {u"wrong", u"", u"m", path, {u"密码不能为空", kProgram, MessageIcon::kNone}},
      {u"wrong", u"n", u"", path, {u"确认密码不能为空", kProgram, MessageIcon::kNone}},
      {u"wrong", u"n", u"m", path, {u"两次密码不一样", kProgram, MessageIcon::kNone}},
      {u"secret", u"n", u"n", path, {u"密码错误，请重新输入", u"clip.avi.zlv", MessageIcon::kNone}},
      {u"Secret", u"n", u"n", path, {nullptr, u"", MessageIcon::kNone}},
      {u"Secret", u"Secret", u"Secret", path, {nullptr, u"", MessageIcon::kNone}},
      {u"anything", u"n", u"n", missing, {nullptr, u"", MessageIcon::kNone}},
      {u"secret", u"n", u"n", strong, {u"密码错误，请重新输入", u"strong.zlv", MessageIcon::kNone}},
      {u"Secret", u"n", u"n", strong, {nullptr, u"", MessageIcon::kNone}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.oldPassword) + "/" + Utf16ToUtf8(c.newPassword) + "/" + Utf16ToUtf8(c.confirmation));
    ExpectVerdict(CheckPasswordChange(c.oldPassword, c.newPassword, c.confirmation, c.container, kProgram),
                  c.expected);
  }
}

// Where a password is set, one that the code page would weaken is refused: a character it lacks
// (it would become '?') or only approximates (best fit). Where a password is tried on what
// exists, it is taken as typed: containers made with such passwords still open.
TEST_F(ContainerPasswordRules, NewPasswordMustFitTheCodePage) {
  CodePageScope western(1252);
  const char16_t* refused = u"密码中有代码页 1252 无法表示的字符，请换用其他字符重新输入";
  for (const std::u16string lossy : {u"我的秘密密码", u"\uff21bc", u"caf\u00e9\U0001F600"}) {
    SCOPED_TRACE(Utf16ToUtf8(lossy));
    PasswordVerdict set = CheckNewPassword(lossy, lossy, kProgram);
    ExpectVerdict(set, {refused, kProgram, MessageIcon::kWarning});
    EXPECT_EQ(set.problem, PasswordProblem::kNotInCodePage);
    EXPECT_EQ(set.codePage, 1252u);
    ExpectVerdict(CheckPasswordChange(u"Secret", lossy, lossy, path, kProgram), {refused, kProgram, MessageIcon::kNone});
    // The rules before it still come first.
    ExpectVerdict(CheckNewPassword(lossy, lossy + u"x", kProgram),
                  {u"两次密码不相同，请重新输入", kProgram, MessageIcon::kWarning});
    // A password typed to open what exists.
    ExpectVerdict(CheckNewPassword(lossy, lossy, kProgram, false), {nullptr, u"", MessageIcon::kNone});
  }
  ExpectVerdict(CheckNewPassword(u"caf\u00e9 ?", u"caf\u00e9 ?", kProgram), {nullptr, u"", MessageIcon::kNone});

  // A container whose password lost its characters: what was hashed was "??????".
  const std::u16string old = scratch.File(u"old.avi.zlv");
  ASSERT_TRUE(test_support::MakeContainer(old, u"old.avi", "bytes", u"??????"));
  ExpectVerdict(CheckPasswordChange(u"我的秘密密码", u"new", u"new", old, kProgram), {nullptr, u"", MessageIcon::kNone});
  CEncryptFile container;
  ASSERT_TRUE(container.Open(old.c_str()));
  ExpectVerdict(CheckContainerPassword(u"我的秘密密码", container, u"t"), {nullptr, u"", MessageIcon::kNone});
}

}  // namespace
