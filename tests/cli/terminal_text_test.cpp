// What zlv prints of a container's text: control characters and bidirectional overrides from a
// stored name reach the terminal only as visible escapes, in every line that quotes them.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "cli/terminal_text.h"
#include "cli/zlv.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "tests/batch/container_fixture.h"
#include "tests/cli/scripted_console.h"
#include "tests/cli/zlv_test_folder.h"

namespace {

using platform::FileNamePart;
using platform::Utf16ToUtf8;
using test_support::CScriptedConsole;

bool ActsOnTerminal(char16_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The first line of lines that holds a character a terminal acts on; empty when none does.
std::string RawLine(const std::vector<std::u16string>& lines) {
  for (const auto& line : lines)
    for (char16_t c : line)
      if (ActsOnTerminal(c)) return Utf16ToUtf8(line);
  return "";
}

TEST(TerminalTextTest, ControlsAndOverridesBecomeVisibleEscapes) {
  struct Row {
    std::u16string text, shown;
  } rows[] = {
      {u"\x1b]0;owned\x07" u"a.avi", u"\\u001b]0;owned\\u0007a.avi"},  // OSC: sets the window title
      {u"\u009b2Ja.avi", u"\\u009b2Ja.avi"},                            // C1 CSI: clears the screen
      {u"a\rzlv: done", u"a\\u000dzlv: done"},                          // a line that hides its start
      {u"a\nb", u"a\\u000ab"},
      {std::u16string(u"a\0b", 3), u"a\\u0000b"},
      {u"\x7f\x80\x9f", u"\\u007f\\u0080\\u009f"},
      {u"clip\u202Eiva.exe", u"clip\\u202eiva.exe"},  // shows as "clipexe.avi"
      {u"\u202A\u202B\u202C\u202D", u"\\u202a\\u202b\\u202c\\u202d"},
      {u"\u2066x\u2067y\u2068z\u2069", u"\\u2066x\\u2067y\\u2068z\\u2069"},
      // Kept as they stand: ordinary names, backslashes, wide and astral characters, the
      // characters next to the ranges, and escapes already made.
      {u"电影 (1).avi", u"电影 (1).avi"},
      {u"C:\\v\\a b.mkv", u"C:\\v\\a b.mkv"},
      {u"\u00a0\u00e9\u2029\u202f\u2065\u206a\U0001F3AC", u"\u00a0\u00e9\u2029\u202f\u2065\u206a\U0001F3AC"},
      {u"\\u001b", u"\\u001b"},
      {u"", u""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Utf16ToUtf8(EscapeForTerminal(row.text)), Utf16ToUtf8(row.shown));
    EXPECT_EQ(EscapeForTerminal(row.shown), row.shown) << "escaping twice changes nothing";
  }
}

// Stored names written by the container writer (in UTF-8, so C1 controls and overrides survive
// the code page), through every command that quotes them.
class HostileStoredNameTest : public ZlvTestFolder {};

TEST_F(HostileStoredNameTest, NoCommandPrintsAStoredNameRaw) {
  ASSERT_TRUE(platform::SetAnsiCodePage(65001));
  struct Row {
    std::u16string storedName;
    std::u16string shownPart;  // what the decrypt line shows of the output's name
  } rows[] = {
      {u"\x1b]0;owned\x07" u"a.avi", u"]0;owneda.avi"},  // C0 are never part of a file name
      {u"\u009b2J\u009b31mb.avi", u"\\u009b2J\\u009b31mb.avi"},
      {u"c\u202Eiva.exe", u"c\\u202eiva.exe"},
      {u"d\u2067.avi", u"d\\u2067.avi"},
  };
  std::u16string password = PasswordFile("pw");
  std::u16string out = File(u"out");
  ASSERT_TRUE(platform::CreateFolder(out));
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(Utf16ToUtf8(row.shownPart));
    std::u16string container = File(u"c" + platform::Utf8ToUtf16(std::to_string(++n)) + u".zlv");
    ASSERT_TRUE(test_support::MakeContainer(container, row.storedName, "plain bytes", u"pw"));

    CScriptedConsole first;
    EXPECT_EQ(RunZlv({u"decrypt", u"-o", out, u"--password-file", password, container}, first), 0)
        << first.ErrorText();
    ASSERT_EQ(first.outputs.size(), 1u);
    EXPECT_NE(first.outputs[0].find(row.shownPart), std::u16string::npos) << Utf16ToUtf8(first.outputs[0]);

    // Again: the output exists, and the question names it.
    CScriptedConsole again;
    again.interactive = true;
    again.lines = {u"n"};
    EXPECT_EQ(RunZlv({u"decrypt", u"-o", out, u"--password-file", password, container}, again), 0)
        << again.ErrorText();
    ASSERT_EQ(again.prompts.size(), 1u);
    EXPECT_NE(again.prompts[0].find(row.shownPart), std::u16string::npos);

    CScriptedConsole info;
    EXPECT_EQ(RunZlv({u"info", container}, info), 0);
    EXPECT_EQ(RunZlv({u"info", u"--json", container}, info), 0);
    std::u16string shownName = EscapeForTerminal(row.storedName);  // JSON's own escapes are the same
    EXPECT_NE(info.outputs[1].find(shownName), std::u16string::npos) << Utf16ToUtf8(info.outputs[1]);
    EXPECT_NE(info.outputs.back().find(u"\"stored_name\":\"" + shownName + u"\","), std::u16string::npos);

    for (const CScriptedConsole* console : {&first, &again, &info}) {
      EXPECT_EQ(RawLine(console->outputs), "");
      EXPECT_EQ(RawLine(console->errors), "");
      EXPECT_EQ(RawLine(console->prompts), "");
    }
  }
}

// The error and progress lines of every command that can quote a hostile name: a container's or
// a source's own file name, or an output named after a stored name. Each row makes its command
// say the line (an output that exists, a wrong password, a damaged container, an offset past
// the end, a file under way) and finds the name in it escaped; no line of any row holds a
// character a terminal acts on.
TEST_F(HostileStoredNameTest, ErrorAndProgressLinesShowNamesEscaped) {
  ASSERT_TRUE(platform::SetAnsiCodePage(65001));
#ifdef _WIN32
  const std::u16string hostile = u"\u009b2J\u202Ec\u2066\x7f";  // a Windows name holds no C0 control
#else
  const std::u16string hostile = u"\x1b]0;t\x07\r\u009b2J\u202Ec\u2066\x7f";
#endif
  const std::u16string pw = PasswordFile("pw"), wrong = PasswordFile("wrong");
  const std::u16string container = File(hostile + u".zlv"), damaged = File(hostile + u"-damaged.zlv");
  const std::u16string plain = File(hostile + u".bin");
  ASSERT_TRUE(test_support::MakeContainer(container, u"\x1b]0;t\x07\u009b2Jd\u202Eiva\u2067.exe", "plain bytes", u"pw"));
  ASSERT_TRUE(test_support::WriteBytes(damaged, "not a container"));
  ASSERT_TRUE(test_support::WriteBytes(plain, std::string(100000, 'p')));
  const std::u16string out = File(u"out");
  ASSERT_TRUE(platform::CreateFolder(out));

  // Both outputs exist already: a run without --overwrite then refuses them, naming them.
  CScriptedConsole first;
  ASSERT_EQ(RunZlv({u"decrypt", u"-q", u"-o", out, u"--password-file", pw, container}, first), 0) << first.ErrorText();
  ASSERT_EQ(RunZlv({u"encrypt", u"-q", u"-o", out, u"--password-file", pw, plain}, first), 0) << first.ErrorText();
  std::vector<std::u16string> outputs;
  ASSERT_TRUE(platform::ListFolder(out, &outputs));
  ASSERT_EQ(outputs.size(), 2u);
  if (outputs[0] == FileNamePart(plain) + u".zlv") std::swap(outputs[0], outputs[1]);
  const std::u16string decrypted = outputs[0], encrypted = outputs[1];
  ASSERT_EQ(encrypted, FileNamePart(plain) + u".zlv");
  ASSERT_NE(decrypted.find(u"\u202E"), std::u16string::npos) << "the output is named after the stored name";

  enum Lines { kErrors, kProgress };
  struct Row {
    const char* what;
    std::vector<std::u16string> args;
    int status;
    std::u16string named;  // the name the row's line quotes
    Lines lines = kErrors;
    bool interactive = false;
  } rows[] = {
      {"decrypt into an existing output", {u"decrypt", u"-o", out, u"--password-file", pw, container}, 1, decrypted},
      {"encrypt into an existing output", {u"encrypt", u"-o", out, u"--password-file", pw, plain}, 1, encrypted},
      {"decrypt with a wrong password", {u"decrypt", u"-o", out, u"--password-file", wrong, container}, 1, hostile},
      {"decrypt asking for the container's own password",
       {u"decrypt", u"-o", out, u"--password-file", wrong, container}, 1, hostile, kErrors, true},
      {"decrypt of a damaged container", {u"decrypt", u"-o", out, u"--password-file", pw, damaged}, 1, hostile},
      {"check with a wrong password", {u"check", u"--password-file", wrong, container}, 1, hostile},
      {"info on a damaged container", {u"info", damaged}, 1, hostile},
      {"passwd with a wrong password",
       {u"passwd", u"--password-file", wrong, u"--new-password-file", pw, container}, 1, hostile},
      {"cat with a wrong password", {u"cat", u"--password-file", wrong, container}, 1, hostile},
      {"cat from past the end", {u"cat", u"--offset", u"100", u"--password-file", pw, container}, 2, hostile},
#ifndef _WIN32  // zlv.exe does not mount
      // Both end before anything is mounted: no container opens, or there is nowhere to mount.
      {"mount with a wrong password", {u"mount", u"--password-file", wrong, container, out}, 1, hostile},
      {"mount onto a missing folder", {u"mount", u"--password-file", pw, container, File(hostile + u"-none")}, 2,
       hostile},
#endif
      {"decrypt's progress line", {u"decrypt", u"--overwrite", u"-o", out, u"--password-file", pw, container}, 0,
       hostile, kProgress},
      {"encrypt's progress line", {u"encrypt", u"--overwrite", u"-o", out, u"--password-file", pw, plain}, 0, hostile,
       kProgress},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CScriptedConsole console;
    console.interactive = row.interactive;
    console.showsStatus = row.lines == kProgress;
    EXPECT_EQ(RunZlv(row.args, console), row.status) << console.ErrorText();
    const std::vector<std::u16string>& lines = row.lines == kProgress ? console.statuses : console.errors;
    bool quoted = false;
    for (const auto& line : lines) quoted = quoted || line.find(EscapeForTerminal(row.named)) != std::u16string::npos;
    EXPECT_TRUE(quoted) << "no line names " << Utf16ToUtf8(EscapeForTerminal(row.named)) << ":\n"
                        << console.ErrorText();
    EXPECT_EQ(RawLine(console.errors), "");
    EXPECT_EQ(RawLine(console.statuses), "");
    EXPECT_EQ(RawLine(console.outputs), "");
    EXPECT_EQ(RawLine(console.prompts), "");
  }
}

}  // namespace
