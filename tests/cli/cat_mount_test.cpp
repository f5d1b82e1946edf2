// zlv cat and the table behind zlv mount, over a scripted console: the bytes given, the names
// shown, the containers left out, and the usage errors.
#include <gtest/gtest.h>

#include "cli/messages.h"
#include "cli/mount_service.h"
#include "cli/mount_table.h"
#include "cli/zlv.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "tests/batch/container_fixture.h"
#include "tests/cli/scripted_console.h"
#include "tests/cli/zlv_test_folder.h"
#include "tests/test_support.h"

namespace {

using test_support::CScriptedConsole;
using test_support::PatternBytes;
using test_support::WriteBytes;
using Args = std::vector<std::u16string>;

class CatMountTest : public ZlvTestFolder {
 protected:
  // EXPECT is used because ASSERT needs a function that returns void; after a failure the path is
  // still returned and the test goes on.
  std::u16string Container(const std::u16string& file, const std::u16string& storedName, const std::string& plain,
                           const char16_t* password) {
    std::u16string path = File(file);
    EXPECT_TRUE(test_support::MakeContainer(path, storedName, plain, password));
    return path;
  }
};

TEST_F(CatMountTest, CatGivesThePlainBytesOrARangeOfThem) {
  // The length is odd, so the plain text cannot end on the boundary of a block with an even size.
  const std::string plain = PatternBytes(50001, 7);
  std::u16string container = Container(u"a.zlv", u"a.avi", plain, u"pw");
  std::u16string password = PasswordFile("pw");
  // An offset equal to the size is a valid, empty range, and a length that runs past the end is
  // cut there. With 50001 bytes, offset 49990 gives the last 11.
  struct Case {
    Args range;
    std::string expected;
  } cases[] = {
      {{}, plain},
      {{u"--offset", u"100", u"--length", u"1000"}, plain.substr(100, 1000)},
      {{u"--offset=49990"}, plain.substr(49990)},
      {{u"--length", u"0"}, ""},
      {{u"--offset", u"50001"}, ""},
      {{u"--offset", u"1", u"--length", u"1000000000000000000"}, plain.substr(1)},
  };
  for (const Case& c : cases) {
    CScriptedConsole console;
    Args args = {u"cat", u"--password-file", password, container};
    args.insert(args.end(), c.range.begin(), c.range.end());
    EXPECT_EQ(RunZlv(args, console), 0) << console.ErrorText();
    // Compared inside EXPECT_TRUE so that a failure reports the size instead of printing 50001
    // bytes of binary data.
    EXPECT_TRUE(console.outputBytes == c.expected) << "got " << console.outputBytes.size() << " bytes";
    EXPECT_TRUE(console.errors.empty()) << console.ErrorText();
  }
}

// A range or a call zlv cannot serve is a usage error (2), with nothing written; a container
// it cannot open or unlock fails (1).
TEST_F(CatMountTest, CatRefusals) {
  std::u16string container = Container(u"a.zlv", u"a.avi", PatternBytes(100, 1), u"pw");
  std::u16string password = PasswordFile("pw"), plain = File(u"plain.bin");
  ASSERT_TRUE(WriteBytes(plain, "not a container"));
  // The plain text has 100 bytes, so offset 101 is the first one refused. 18446744073709551616 is
  // 2^64, one more than 64 bits can hold. The row with the container alone must succeed, which
  // shows that the other rows fail because of their own arguments.
  struct Case {
    Args args;
    int status;
  } cases[] = {
      {{u"--offset", u"-1", container}, 2},
      {{u"--offset", u"1x", container}, 2},
      {{u"--length", u"18446744073709551616", container}, 2},
      {{u"--offset", u"101", container}, 2},
      {{container, container}, 2},
      {{u"--background", container}, 2},
      {{u"-o", File(u""), container}, 2},
      {{container}, 0},
      {{plain}, 1},
  };
  for (const Case& c : cases) {
    CScriptedConsole console;
    Args args = {u"cat", u"--password-file", password};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(RunZlv(args, console), c.status) << platform::Utf16ToUtf8(c.args[0]);
    EXPECT_EQ(console.outputBytes.empty(), c.status != 0);
  }
  CScriptedConsole wrong;
  EXPECT_EQ(RunZlv({u"cat", u"--password-file", PasswordFile("other"), container}, wrong), 1);
  EXPECT_TRUE(wrong.SaidError(container + u": 密码错误")) << wrong.ErrorText();
  CScriptedConsole terminal;
  // The password is right here, so the terminal as output is the only reason to refuse.
  terminal.outputIsTerminal = true;
  EXPECT_EQ(RunZlv({u"cat", u"--password-file", password, container}, terminal), 2);
  EXPECT_TRUE(terminal.outputBytes.empty());
  CScriptedConsole closedPipe;  // the player quit: zlv stops without a message
  closedPipe.outputClosed = true;
  EXPECT_EQ(RunZlv({u"cat", u"--password-file", password, container}, closedPipe), 1);
  EXPECT_TRUE(closedPipe.errors.empty()) << closedPipe.ErrorText();
  CScriptedConsole otherVerb;
  // The range options are not accepted by every verb: check refuses --offset although its value is
  // valid.
  EXPECT_EQ(RunZlv({u"check", u"--offset", u"5", u"--password-file", password, container}, otherVerb), 2);
}

// Keeps the table's own order, so the comparisons below check the order of the files as well as
// their names.
std::vector<std::string> Names(const CMountTable& table) {
  std::vector<std::string> names;
  for (const auto& file : table.Files()) names.push_back(file.name);
  return names;
}

// Each container shows as its stored name, made safe and unique; one the password does not open
// is left out where nobody can be asked, and asked for on a terminal.
TEST_F(CatMountTest, MountTableNamesAndPasswords) {
  // The code page is set before the containers are made, so the Chinese stored name is converted
  // under the same one when it is written and when it is read.
  ASSERT_TRUE(platform::SetAnsiCodePage(936));
  std::string plain = PatternBytes(1000, 3);
  // The second movie.avi gets a number, the path in the third name is cut to its last part, and
  // CON, a reserved device name on Windows, gives way to the container's name without .zlv. The
  // last two entries are the ones left out: one has another password, the other does not exist.
  Args containers = {
      Container(u"1.zlv", u"movie.avi", plain, u"pw"),       Container(u"2.zlv", u"movie.avi", plain, u"pw"),
      Container(u"3.zlv", u"../../etc/passwd", plain, u"pw"), Container(u"4.zlv", u"中文视频.avi", plain, u"pw"),
      Container(u"cleaned.avi.zlv", u"CON", plain, u"pw"),    Container(u"other.zlv", u"other.avi", plain, u"other"),
      File(u"missing.zlv"),
  };
  CScriptedConsole unattended;
  CMountTable table(Message::kNotMounted);
  // Build still succeeds with two containers left out; each of them only leaves an error on the
  // console.
  ASSERT_TRUE(table.Build(containers, u"pw", unattended));
  EXPECT_EQ(Names(table), (std::vector<std::string>{"movie.avi", "movie(1).avi", "passwd", "中文视频.avi", "cleaned.avi"}));
  EXPECT_TRUE(unattended.SaidError(containers[5] + u": 密码错误")) << unattended.ErrorText();
  EXPECT_TRUE(unattended.SaidError(containers[6] + u": 打开失败：文件不存在")) << unattended.ErrorText();
  const MountedFile* file = table.Find("中文视频.avi");
  ASSERT_NE(file, nullptr);
  std::string back(1000, '\0');
  uint32_t done = 0;
  ASSERT_TRUE(file->reader->Read(0, &back[0], 1000, &done));
  EXPECT_TRUE(back == plain);

  CScriptedConsole typing;
  typing.interactive = true;
  // The password given to Build is tried without a prompt. The first typed line fails and brings a
  // second prompt, and the second line opens the container, hence two prompts.
  typing.lines = {u"wrong", u"other"};
  CMountTable asked(Message::kNotMounted);
  ASSERT_TRUE(asked.Build({containers[5]}, u"pw", typing));
  EXPECT_EQ(Names(asked), (std::vector<std::string>{"other.avi"}));
  EXPECT_EQ(typing.prompts, (Args{u"文件密码：", u"文件密码："}));

  CScriptedConsole skipping;
  skipping.interactive = true;
  // An empty password followed by "s" skips this container only, so the one after it is still
  // mounted.
  skipping.lines = {u"", u"s"};
  CMountTable skipped(Message::kNotMounted);
  ASSERT_TRUE(skipped.Build({containers[5], containers[0]}, u"pw", skipping));
  EXPECT_EQ(Names(skipped), (std::vector<std::string>{"movie.avi"}));

  CScriptedConsole cancelling;
  cancelling.interactive = true;
  // After an empty password, "c" ends the whole build: it returns false although the next
  // container would open with the given password.
  cancelling.lines = {u"", u"c"};
  CMountTable cancelled(Message::kNotMounted);
  EXPECT_FALSE(cancelled.Build({containers[5], containers[0]}, u"pw", cancelling));
}

// Names longer than a Linux file name may be are cut in the stem, keeping the extension and
// room for a number.
TEST_F(CatMountTest, LongStoredNamesFitAFileName) {
  // Stands for the check whether a name is already taken; here every name is free.
  auto none = [](const std::u16string&) { return false; };
  // This character takes 3 bytes in UTF-8, so the name has 250 * 3 + 4 = 754 bytes, although it is
  // only 254 UTF-16 units long.
  std::u16string longName = std::u16string(250, u'视') + u".mkv";
  std::u16string name = MountName(longName, u"x.zlv", none);
  // The 8 bytes are the room kept for a number, so a name that fits here still fits after one is
  // added.
  EXPECT_LE(platform::Utf16ToUtf8(name).size() + 8, 255u);
  EXPECT_EQ(name.substr(name.size() - 4), u".mkv");
  // Reports only the unnumbered name as taken, which forces a numbered one; that one must stay
  // within 255 bytes too.
  auto first = [&](const std::u16string& candidate) { return candidate == name; };
  EXPECT_LE(platform::Utf16ToUtf8(MountName(longName, u"x.zlv", first)).size(), 255u);
}

// A stored name whose fitting leaves nothing, "." or ".." (the kernel would fail the whole
// listing) shows under its container's own name, made safe and unique like the others.
TEST_F(CatMountTest, FittedNamesAreNeverEmptyOrDots) {
  // The long names below all have 259 characters. What stands before their last dot is empty, ".."
  // or ".", so cutting the stem cannot give a usable name.
  const std::u16string a258(258, u'a'), a256(256, u'a');
  // The order of the rows matters, as a name used by an earlier row is taken for the later ones.
  // The container name made of c's has 251 bytes without .zlv, and with 8 for a number that is
  // 259, over the limit of 255, so "output" is shown. The last name needs 201 + 8 = 209 and is
  // kept.
  struct Row {
    std::u16string container, storedName;
    std::string shown;
  } rows[] = {
      {u"clip.avi.zlv", u"." + a258, "clip.avi"},
      {u"x.zlv", u"..." + a256, "x"},
      {u"y.zlv", u".." + std::u16string(257, u'b'), "y"},
      {u"2.zlv", u"clip.avi", "clip(1).avi"},  // taken by the first fallback
      {u"clip.avi(1).zlv", u"." + a258, "clip.avi(1)"},
      {u"." + std::u16string(250, u'c') + u".zlv", u"." + a258, "output"},  // the container's name too
      {u"z.zlv", u"." + std::u16string(200, u'a'), "." + std::string(200, 'a')},  // fits: kept
  };
  std::vector<std::u16string> containers;
  std::vector<std::string> expected;
  for (const Row& row : rows) {
    containers.push_back(Container(row.container, row.storedName, "abc", u"pw"));
    expected.push_back(row.shown);
  }
  CScriptedConsole console;
  CMountTable table(Message::kNotMounted);
  ASSERT_TRUE(table.Build(containers, u"pw", console)) << console.ErrorText();
  EXPECT_EQ(Names(table), expected);
}

// In turn: no mount folder, a folder that does not exist, the option -o, and a range option. The
// last call names an existing folder, so only its option is wrong.
TEST_F(CatMountTest, MountUsageErrors) {
  std::u16string container = Container(u"a.zlv", u"a.avi", "abc", u"pw");
  std::u16string password = PasswordFile("pw");
  const Args cases[] = {
      {u"mount", u"--password-file", password, container},
      {u"mount", u"--password-file", password, container, File(u"not-there")},
      {u"mount", u"--password-file", password, u"-o", container, container},
      {u"mount", u"--password-file", password, u"--offset", u"1", container, m_folder.path()},
  };
  for (const Args& args : cases) {
    CScriptedConsole console;
    EXPECT_EQ(RunZlv(args, console), 2) << console.ErrorText();
  }
  // Where mounting is not available, even a correct call must end with status 2 and say something
  // instead of failing silently.
  if (!MountAvailable()) {
    CScriptedConsole console;
    EXPECT_EQ(RunZlv({u"mount", u"--password-file", password, container, m_folder.path()}, console), 2);
    EXPECT_FALSE(console.errors.empty());
  }
}

}  // namespace
