// zlv's runs in the test process, over a scripted console: what it asks, what it answers when
// nobody can be asked, what it reports and its exit status.
#include <gtest/gtest.h>

#include "cli/messages.h"
#include "cli/zlv.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "tests/cli/scripted_console.h"
#include "tests/cli/zlv_test_folder.h"
#include "tests/test_support.h"

namespace {

using platform::PathExists;
using test_support::CScriptedConsole;
using test_support::ReadBytes;
using test_support::WriteBytes;
using Args = std::vector<std::u16string>;

// Most runs are watched in Chinese, the language of the program's own texts; the language test
// below runs the same situations in both.
class ZlvRunTest : public ZlvTestFolder {
 protected:
  // Both helpers return a path, so they check with EXPECT_: a failing ASSERT_ returns without a
  // value and compiles only in a void function. After a failed write the path still comes back and
  // the test runs on.
  std::u16string Plain(const std::u16string& name, size_t size, uint32_t seed = 1) {
    std::u16string path = File(name);
    EXPECT_TRUE(WriteBytes(path, test_support::PatternBytes(size, seed)));
    return path;
  }

  // Encrypts one file beside itself without asking; returns the container's path.
  std::u16string Container(const std::u16string& name, const std::string& password, size_t size = 3000) {
    // The plain file stays beside its container. A test that decrypts the container can therefore
    // send the output to another folder, where no file of that name is in the way, and compare the
    // result with the original.
    std::u16string plain = Plain(name, size);
    // A console of its own keeps what this run reports out of the outputs and errors that the
    // calling test compares.
    CScriptedConsole console;
    EXPECT_EQ(RunZlv({u"encrypt", u"--password-file", PasswordFile(password), plain}, console), 0)
        << console.ErrorText();
    return plain + u".zlv";
  }
};

TEST_F(ZlvRunTest, EncryptThenDecryptIntoAnOutputFolder) {
  // One byte more than the file job's 20480-byte buffer, so the data needs a second chunk. When
  // encrypting, that chunk holds a single plain byte, which has to be filled up to a whole block.
  std::u16string plain = Plain(u"a.avi", 20481);
  std::u16string out = File(u"out");
  ASSERT_TRUE(platform::CreateFolder(out));
  CScriptedConsole console;
  std::u16string password = PasswordFile("secret");
  ASSERT_EQ(RunZlv({u"encrypt", u"--password-file", password, plain}, console), 0) << console.ErrorText();
  // The folder is given with a trailing separator, while the path expected in the report below is
  // joined from the folder without one: the two spellings must lead to the same output path.
  ASSERT_EQ(RunZlv({u"decrypt", u"-o", out + platform::kPathSeparator, u"--password-file", password, plain + u".zlv"},
                   console),
            0)
      << console.ErrorText();
  EXPECT_EQ(ReadBytes(platform::JoinPath(out, u"a.avi")), ReadBytes(plain));
  // Both runs wrote to the same console, so the first line belongs to encrypt and the second to
  // decrypt.
  ASSERT_EQ(console.outputs.size(), 2u);
  EXPECT_EQ(console.outputs[0], plain + u" -> " + plain + u".zlv");
  EXPECT_EQ(console.outputs[1], plain + u".zlv -> " + platform::JoinPath(out, u"a.avi"));
  EXPECT_TRUE(console.errors.empty()) << console.ErrorText();
}

// Nobody to ask: an existing output fails its own file only, and the answers given as options
// stand in for Yes and No.
TEST_F(ZlvRunTest, ExistingOutputWithoutAnyoneToAsk) {
  std::u16string a = Plain(u"a.bin", 100, 1), b = Plain(u"b.bin", 200, 2);
  std::u16string password = PasswordFile("pw");
  // This text is a marker, not a container: as long as it can be read back, no run has replaced
  // the file.
  ASSERT_TRUE(WriteBytes(a + u".zlv", "older"));
  CScriptedConsole console;
  // The status is 1 because a.bin failed, yet b.bin, which comes after it, must still get its
  // container.
  EXPECT_EQ(RunZlv({u"encrypt", u"--password-file", password, a, b}, console), 1);
  EXPECT_EQ(ReadBytes(a + u".zlv"), "older");
  EXPECT_TRUE(PathExists(b + u".zlv"));
  EXPECT_TRUE(console.SaidError(a + u".zlv: 文件已经存在，该文件将会被忽略")) << console.ErrorText();
  EXPECT_TRUE(console.SaidError(u"--keep-both")) << console.ErrorText();
  EXPECT_TRUE(console.prompts.empty());

  EXPECT_EQ(RunZlv({u"encrypt", u"--keep-both", u"--password-file", password, a}, console), 0);
  EXPECT_EQ(ReadBytes(a + u".zlv"), "older");
  // The number goes before .zlv, behind the whole name of the plain file: a.bin.zlv is taken, so
  // the new container is a.bin(1).zlv.
  EXPECT_TRUE(PathExists(File(u"a.bin(1).zlv")));

  EXPECT_EQ(RunZlv({u"encrypt", u"--overwrite", u"--password-file", password, a}, console), 0);
  EXPECT_NE(ReadBytes(a + u".zlv"), "older");
  // a.bin(1).zlv exists since the run before. Had --overwrite looked for a free name instead of
  // replacing a.bin.zlv, the next one would have been a.bin(2).zlv.
  EXPECT_FALSE(PathExists(File(u"a.bin(2).zlv")));
}

TEST_F(ZlvRunTest, OverwriteQuestionOnTheTerminal) {
  std::u16string a = Plain(u"a.bin", 100, 1), b = Plain(u"b.bin", 100, 2), c = Plain(u"c.bin", 100, 3);
  for (const auto& path : {a, b, c}) ASSERT_TRUE(WriteBytes(path + u".zlv", "older"));
  CScriptedConsole console;
  console.interactive = true;
  console.lines = {u"?", u" N ", u"y", u"c"};  // a: asked again, then No; b: Yes; c: Cancel
  // d.bin has no container in its way, so nothing but the Cancel given for c.bin can keep it from
  // being encrypted.
  EXPECT_EQ(RunZlv({u"encrypt", u"--password-file", PasswordFile("pw"), a, b, c, Plain(u"d.bin", 10)}, console), 1);
  // Two questions for a.bin, since "?" is no answer, then one each for b.bin and c.bin. The " N "
  // that settles a.bin also shows that spaces and letter case do not matter.
  ASSERT_EQ(console.prompts.size(), 4u);
  EXPECT_EQ(console.prompts[0], u"zlv: " + a + u".zlv: 文件已经存在，是否进行覆盖 [y 覆盖 / n 保留两者 / c 取消] ");
  EXPECT_EQ(ReadBytes(a + u".zlv"), "older");
  EXPECT_TRUE(PathExists(File(u"a.bin(1).zlv")));
  EXPECT_NE(ReadBytes(b + u".zlv"), "older");
  EXPECT_EQ(ReadBytes(c + u".zlv"), "older");
  EXPECT_FALSE(PathExists(File(u"d.bin.zlv")));  // Cancel ends the batch
  EXPECT_TRUE(console.SaidError(u"zlv: 已取消"));
}

TEST_F(ZlvRunTest, NewPasswordTypedTwiceUnderTheRules) {
  std::u16string plain = Plain(u"a.bin", 50);
  CScriptedConsole console;
  console.interactive = true;
  // The lines are used in pairs. "" and "x" also differ, but are refused as empty, so emptiness is
  // judged before equality, and only after both were typed. "one" and "two" are refused as
  // different, and "pass" twice is taken.
  console.lines = {u"", u"x", u"one", u"two", u"pass", u"pass"};
  ASSERT_EQ(RunZlv({u"encrypt", plain}, console), 0) << console.ErrorText();
  EXPECT_EQ(console.prompts, (std::vector<std::u16string>{u"输入密码：", u"再次输入：", u"输入密码：", u"再次输入：",
                                                         u"输入密码：", u"再次输入："}));
  EXPECT_EQ(console.errors, (std::vector<std::u16string>{u"zlv: 密码不能为空", u"zlv: 两次密码不相同，请重新输入"}));
  // Encrypting succeeds with whatever password was taken, so a second run with "pass" from a file
  // shows that it was the last pair.
  CScriptedConsole check;
  EXPECT_EQ(RunZlv({u"check", u"--password-file", PasswordFile("pass"), plain + u".zlv"}, check), 0);
}

// Typed on the terminal, a new password that the code page cannot hold is refused with what to
// do, and asked again, in encrypt and in passwd alike.
TEST_F(ZlvRunTest, TypedNewPasswordMustFitTheCodePage) {
  std::u16string plain = Plain(u"a.bin", 50);
  // The first line gives the reason: in code page 1252 each of the two characters typed below
  // would be stored as a question mark, so another password of two such characters would open the
  // container as well. The second line names the ways out.
  const std::vector<std::u16string> refusal = {
      u"zlv: 代码页 1252 无法表示这个密码中的某些字符：这些字符会被保存为“?”，别的密码也能打开加密文件",
      u"zlv: 提示：用 --codepage N 指定将打开这个加密文件的系统所用的代码页，或用 --format 2 使用加强格式，"
      u"或者换一个代码页 1252 能表示的密码"};
  CScriptedConsole console;
  console.interactive = true;
  // The first pair is equal and not empty, so it gets past the rules for typed passwords and is
  // stopped by the code page alone.
  console.lines = {u"密码", u"密码", u"pass", u"pass"};
  ASSERT_EQ(RunZlv({u"encrypt", u"--codepage", u"1252", plain}, console), 0) << console.ErrorText();
  EXPECT_EQ(console.prompts.size(), 4u);
  EXPECT_EQ(console.errors, refusal);

  CScriptedConsole change;
  change.interactive = true;
  // Two rounds of old password, new password and its repetition. U+FF50 is the fullwidth p, which
  // code page 1252 does not hold: it must be refused, not quietly turned into an ordinary p. After
  // the refusal the old password is asked for again too.
  change.lines = {u"pass", u"\uff50ass", u"\uff50ass", u"pass", u"new", u"new"};
  ASSERT_EQ(RunZlv({u"passwd", u"--codepage", u"1252", plain + u".zlv"}, change), 0) << change.ErrorText();
  EXPECT_EQ(change.errors, refusal);
}

// The batch password is tried first; a container it does not open is skipped when nobody can be
// asked, and asked for on the terminal, where an empty line offers retry, skip and cancel.
TEST_F(ZlvRunTest, ContainerThatTheBatchPasswordDoesNotOpen) {
  std::u16string one = Container(u"one.bin", "first"), two = Container(u"two.bin", "second");
  std::u16string out = File(u"out");
  ASSERT_TRUE(platform::CreateFolder(out));
  // The four runs below share these arguments and the output folder. The first run leaves one.bin
  // there, so each later run meets the overwrite question for it before it comes to two.bin.zlv.
  Args args = {u"decrypt", u"-o", out, u"--password-file", PasswordFile("first"), one, two};

  CScriptedConsole unattended;
  EXPECT_EQ(RunZlv(args, unattended), 1);
  EXPECT_TRUE(PathExists(platform::JoinPath(out, u"one.bin")));
  EXPECT_FALSE(PathExists(platform::JoinPath(out, u"two.bin")));
  // Here the message carries the full path, while those given along with the questions on the
  // terminal below show the file name alone.
  EXPECT_TRUE(unattended.SaidError(two + u": 密码错误，该文件将会被忽略")) << unattended.ErrorText();

  CScriptedConsole skipping;
  skipping.interactive = true;
  skipping.lines = {u"y", u"", u"s"};  // overwrite one.bin; then an empty password, then skip
  EXPECT_EQ(RunZlv(args, skipping), 1);
  EXPECT_FALSE(PathExists(platform::JoinPath(out, u"two.bin")));
  EXPECT_TRUE(skipping.SaidError(u"zlv: two.bin.zlv: 密码不能为空")) << skipping.ErrorText();

  CScriptedConsole typing;
  typing.interactive = true;
  // "y" overwrites one.bin, "wrong" does not open two.bin.zlv, the empty line brings up the
  // choice, "r" goes back to the password question and "second" opens the container. Failed
  // attempts leave no mark on the status, which is 0.
  typing.lines = {u"y", u"wrong", u"", u"r", u"second"};
  EXPECT_EQ(RunZlv(args, typing), 0) << typing.ErrorText();
  // Prompt 0 is the overwrite question for one.bin.
  EXPECT_EQ(typing.prompts[1], u"文件密码：");
  EXPECT_TRUE(typing.SaidError(u"zlv: two.bin.zlv: 密码错误，请重新输入")) << typing.ErrorText();
  EXPECT_EQ(ReadBytes(platform::JoinPath(out, u"two.bin")), ReadBytes(File(u"two.bin")));

  CScriptedConsole cancelling;
  cancelling.interactive = true;
  // By now two.bin is in the output folder as well, yet a single "y" is enough: the password for
  // two.bin.zlv is asked for before its output is looked at, and Cancel comes at that point.
  cancelling.lines = {u"y", u"", u"c"};
  // The batch password opens three.bin.zlv, so its output can be missing only because Cancel ended
  // the batch. The shared arguments are changed here, after the other runs have used them.
  args.push_back(Container(u"three.bin", "first"));
  EXPECT_EQ(RunZlv(args, cancelling), 1);
  EXPECT_FALSE(PathExists(platform::JoinPath(out, u"three.bin")));
}

// Ctrl+C in the middle of a file: that file's output is deleted, the earlier one stays, the
// later ones are not started.
TEST_F(ZlvRunTest, CtrlCMidFileLeavesNoPartialOutput) {
  std::u16string small = Plain(u"small.bin", 1000), large = File(u"large.bin"), last = Plain(u"last.bin", 10);
  // 512 << 20 is 536870912 bytes, enough for the run to be still busy with this file when the
  // interrupt comes. Being sparse, the file need not take up that much disk space.
  ASSERT_TRUE(test_support::MakeSparseFile(large, uint64_t{512} << 20, "end"));
  CScriptedConsole console;
  console.showsStatus = true;
  // The interrupt hangs on a status text, so status must be shown. The text names large.bin, which
  // puts the interrupt after small.bin is finished and before last.bin.
  console.interruptOnStatusWith = u"正在加密 large.bin";
  // 130 is 128 + 2, the status shells give for a program ended by SIGINT.
  EXPECT_EQ(RunZlv({u"encrypt", u"--password-file", PasswordFile("pw"), small, large, last}, console), 130);
  EXPECT_TRUE(PathExists(small + u".zlv"));
  EXPECT_FALSE(PathExists(large + u".zlv"));
  EXPECT_FALSE(PathExists(last + u".zlv"));
  EXPECT_TRUE(console.SaidError(u"zlv: 已中断"));
}

TEST_F(ZlvRunTest, PasswdGivesEachContainerItsRowResult) {
  std::u16string a = Container(u"a.bin", "old"), b = Container(u"b.bin", "old"), c = Container(u"c.bin", "other");
  std::u16string plain = Plain(u"plain.bin", 10);
  std::u16string oldFile = PasswordFile("old"), newFile = PasswordFile("new");
  CScriptedConsole console;
  // The two that must fail come last, one for its password and one for not being a container. The
  // second error shows that the run goes on after the first.
  EXPECT_EQ(RunZlv({u"passwd", u"--password-file", oldFile, u"--new-password-file", newFile, a, b, c, plain}, console),
            1);
  EXPECT_EQ(console.outputs, (std::vector<std::u16string>{a + u": 完成", b + u": 完成"}));
  EXPECT_EQ(console.errors, (std::vector<std::u16string>{u"zlv: " + c + u": 密码错误", u"zlv: " + plain + u": 不是 .zlv 加密文件"}));

  CScriptedConsole check;
  EXPECT_EQ(RunZlv({u"check", u"--password-file", newFile, a, b}, check), 0);
  // With the new password accepted above, this shows that the old one was replaced and does not
  // open the container as well.
  EXPECT_EQ(RunZlv({u"check", u"--password-file", oldFile, a}, check), 1);
  // The refused container must still open with the password it had.
  EXPECT_EQ(RunZlv({u"check", u"--password-file", PasswordFile("other"), c}, check), 0);
}

// Typed, the old password is tested on the first container, as the change-password dialog does.
TEST_F(ZlvRunTest, PasswdTypedUnderTheDialogRules) {
  std::u16string a = Container(u"a.bin", "old");
  CScriptedConsole console;
  console.interactive = true;
  // Four rounds of old password, new password and its repetition, all three read before anything
  // is judged. Round one has an empty old password, round two new ones that differ ("n", "m"),
  // round three a wrong old password, and round four passes.
  console.lines = {u"", u"n", u"n",  u"old",  u"n", u"m",  u"bad",
                   u"n", u"n",  u"old", u"new", u"new"};
  ASSERT_EQ(RunZlv({u"passwd", a}, console), 0) << console.ErrorText();
  // Only the third message names the container, because the first two rounds are refused by the
  // typed text alone.
  EXPECT_EQ(console.errors, (std::vector<std::u16string>{u"zlv: 原密码不能为空", u"zlv: 两次密码不一样",
                                                         u"zlv: a.bin.zlv: 密码错误，请重新输入"}));
  CScriptedConsole check;
  EXPECT_EQ(RunZlv({u"check", u"--password-file", PasswordFile("new"), a}, check), 0);
}

TEST_F(ZlvRunTest, InfoShowsTheHeaderWithoutAPassword) {
  std::u16string a = Container(u"a.bin", "pw", 17);
  CScriptedConsole console;
  EXPECT_EQ(RunZlv({u"info", a, File(u"a.bin")}, console), 1);
  // 17 bytes and 15 of filler make two 16-byte blocks, 32 in all. The overhead of 49 is the
  // 28-byte header, the 5-byte name and the 16-byte check value, and 32 + 49 gives the 81 bytes of
  // the container.
  EXPECT_EQ(console.outputs,
            (std::vector<std::u16string>{a, u"  原文件名：a.bin", u"  原文件大小：17 字节", u"  加密文件大小：81 字节",
                                         u"  blockSize 16  keySize 16  padCount 15  flags 0x07  nameLength 5  overhead 49"}));
  EXPECT_EQ(console.errors, (std::vector<std::u16string>{u"zlv: " + File(u"a.bin") + u": 不是 .zlv 加密文件"}));
}

TEST_F(ZlvRunTest, PasswordFromStandardInput) {
  std::u16string a = Container(u"a.bin", "piped");
  CScriptedConsole console;
  // The password is the first line without its line end. A carriage return left on it, or the
  // second line added to it, would make the check fail.
  console.input = "piped\r\nnot this\n";
  EXPECT_EQ(RunZlv({u"check", u"--password-file", u"-", a}, console), 0) << console.ErrorText();
}

// Nothing is done, and the status is 2, when zlv cannot start as it was called.
TEST_F(ZlvRunTest, UsageErrorsDoNothing) {
  std::u16string plain = Plain(u"a.bin", 10);
  std::u16string empty = File(u"empty");
  ASSERT_TRUE(WriteBytes(empty, ""));
  struct Case {
    Args args;
    std::u16string error;
  };
  // An empty file and a file with an empty line are different errors: PasswordFile("") writes a
  // line feed, so there is a password and it is empty. The passwd rows name a plain file, yet the
  // complaint is about the password, which is therefore settled before any container is opened.
  const Case cases[] = {
      {{u"encrypt", plain}, u"zlv: 没有终端可以询问密码"},
      {{u"encrypt", u"--password-file", empty, plain}, u"zlv: " + empty + u": 密码文件是空的"},
      {{u"encrypt", u"--password-file", File(u"missing"), plain},
       u"zlv: " + File(u"missing") + u": 无法读取密码文件：文件不存在"},
      {{u"encrypt", u"--password-file", PasswordFile(""), plain}, u"zlv: 密码不能为空"},
      {{u"encrypt", u"-o", File(u"nowhere"), u"--password-file", PasswordFile("p"), plain},
       u"zlv: " + File(u"nowhere") + u": 文件夹不存在"},
      {{u"passwd", u"--password-file", PasswordFile("p"), plain}, u"zlv: 没有终端可以询问密码"},
      {{u"passwd", u"--password-file", PasswordFile(""), u"--new-password-file", PasswordFile("n"), plain},
       u"zlv: 原密码不能为空"},
      {{u"encrypt", u"--bogus", plain}, u"zlv: 未知选项：--bogus"},
  };
  for (const auto& c : cases) {
    CScriptedConsole console;
    EXPECT_EQ(RunZlv(c.args, console), 2) << platform::Utf16ToUtf8(c.error);
    // A fatal check, because reading errors[0] from an empty list would be undefined.
    ASSERT_FALSE(console.errors.empty());
    // Further lines may follow the first, such as the hint for a folder that does not exist, so
    // the rest is not compared here.
    EXPECT_EQ(console.errors[0], c.error) << console.ErrorText();
  }
  EXPECT_FALSE(PathExists(plain + u".zlv"));
}

}  // namespace

namespace {

// The causes zlv finds behind the batch's messages, in each language: (language, situation) ->
// the lines on standard error.
TEST_F(ZlvRunTest, CausesInBothLanguages) {
  std::u16string plain = Plain(u"movie.avi", 100);
  std::u16string container = Container(u"a.bin", "pw");
  std::u16string password = PasswordFile("pw"), empty = File(u"empty");
  ASSERT_TRUE(WriteBytes(empty, ""));
  // The hint is a command for the system's own shell, so its expected text depends on the
  // platform. no-such is relative to the current folder, where nothing of that name may exist.
  const std::u16string mkdir = platform::kPathSeparator == u'\\' ? u"mkdir no-such" : u"mkdir -p no-such";
  struct Case {
    Language language;
    Args args;
    int status;
    std::vector<std::u16string> errors;
  };
  const Case cases[] = {
      {Language::kEnglish, {u"decrypt", u"--password-file", password, plain}, 1,
       {u"zlv: " + plain + u": not a .zlv container; file left out"}},
      {Language::kChinese, {u"decrypt", u"--password-file", password, plain}, 1,
       {u"zlv: " + plain + u": 不是 .zlv 加密文件，该文件将会被忽略"}},
      {Language::kEnglish, {u"decrypt", u"-o", u"no-such", u"--password-file", password, container}, 2,
       {u"zlv: no-such: no such folder", u"zlv: hint: create it first: " + mkdir}},
      {Language::kChinese, {u"decrypt", u"-o", u"no-such", u"--password-file", password, container}, 2,
       {u"zlv: no-such: 文件夹不存在", u"zlv: 提示：请先创建它：" + mkdir}},
      {Language::kEnglish, {u"decrypt", u"-o", plain, u"--password-file", password, container}, 2,
       {u"zlv: " + plain + u": not a folder"}},
      {Language::kEnglish, {u"decrypt", u"--password-file", empty, container}, 2,
       {u"zlv: " + empty + u": the password file is empty"}},
      {Language::kChinese, {u"decrypt", u"--password-file", empty, container}, 2,
       {u"zlv: " + empty + u": 密码文件是空的"}},
      {Language::kEnglish, {u"check", u"--password-file", password, File(u"gone.zlv")}, 1,
       {u"zlv: " + File(u"gone.zlv") + u": cannot open it: no such file"}},
  };
  for (const auto& c : cases) {
    // Set for each row, since the rows switch back and forth. The fixture's TearDown puts English
    // back after the last.
    SetLanguage(c.language);
    CScriptedConsole console;
    EXPECT_EQ(RunZlv(c.args, console), c.status) << console.ErrorText();
    // The whole list is compared, so a missing hint or an extra line fails the row too.
    EXPECT_EQ(console.errors, c.errors) << console.ErrorText();
  }
}

}  // namespace
