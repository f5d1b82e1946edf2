/*
 * Checks how a start of zelvor.exe is read: the verb from argument 1, then the options and
 * clipboard names that become a list of files. Tables of cases drive the whole path through
 * ReadStartVerb and FillStartRequest as well as the clipboard helpers by themselves. FakeClipboard
 * replaces the system clipboard, so contents are fixed and reads can be counted.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include "app/clipboard_list.h"

namespace {

using Strings = std::vector<std::u16string>;

// A clipboard holding a given block, or no Unicode text at all.
class FakeClipboard : public CClipboardReader {
 public:
  explicit FakeClipboard(const std::u16string& block, bool hasText = true) : m_block(block), m_hasText(hasText) {}
  bool ReadUnicodeText(std::u16string* block) override {
    // Counted before the outcome is known, so a failed read counts too; without text, *block stays
    // as the caller left it.
    ++reads;
    if (m_hasText) *block = m_block;
    return m_hasText;
  }
  int reads = 0;

 private:
  std::u16string m_block;
  bool m_hasText;
};

// The length is given because the text holds NULs: 5 + 1 + 5 + 1 for two names and their ends, and
// 1 for the empty name that closes the list. Built from the pointer alone, it would stop at
// "a.zlv".
const std::u16string kTwoNames(u"a.zlv\0b.zlv\0\0", 13);

// What a row must leave in CZelvorArgs. verb is 1 for encrypt, 2 for decrypt, 3 for modify and 0
// when no request is filled in, install included; encrypt is 1 for the encrypt verb alone.
struct Expected {
  int verb;
  int encrypt;
  Strings files;
  const char16_t* sourceFolder;
  const char16_t* outputFolder;
};

struct Case {
  const char* name;
  Strings arguments;
  Expected expected;
};

// Names are joined to the folder that holds once the options are read: in the repeated-option row
// "-file b" and the clipboard's names all land in D:\2, and D:\1 is forgotten. A value is whatever
// argument follows its option, so "-path -file -file -clip" gives the folder "-file" and the name
// "-clip". An unknown option stops the reading but keeps what came before it: D:\v stays, the file
// after -x is not added.
const Case kCases[] = {
    {"no arguments", {u"zelvor.exe"}, {0, 0, {}, u"", u""}},
    {"one file", {u"zelvor.exe", u"encrypt", u"-path", u"D:\\v", u"-file", u"a.avi"},
     {1, 1, {u"D:\\v\\a.avi"}, u"D:\\v", u""}},
    {"verb and options in any case", {u"z", u"ENCRYPT", u"-PATH", u"D:\\v", u"-File", u"a.avi"},
     {1, 1, {u"D:\\v\\a.avi"}, u"D:\\v", u""}},
    {"decrypt from the clipboard", {u"z", u"Decrypt", u"-path", u"D:\\v", u"-clip"},
     {2, 0, {u"D:\\v\\a.zlv", u"D:\\v\\b.zlv"}, u"D:\\v", u""}},
    {"modify leaves the mode alone", {u"z", u"modify", u"-path", u"C:", u"-file", u"c.zlv"},
     {3, 0, {u"C:\\c.zlv"}, u"C:", u""}},
    {"options in any order", {u"z", u"encrypt", u"-file", u"a.avi", u"-dest", u"E:\\o", u"-path", u"D:\\v"},
     {1, 1, {u"D:\\v\\a.avi"}, u"D:\\v", u"E:\\o"}},
    {"-file comes before the clipboard", {u"z", u"decrypt", u"-clip", u"-path", u"D:\\v", u"-file", u"x.zlv"},
     {2, 0, {u"D:\\v\\x.zlv", u"D:\\v\\a.zlv", u"D:\\v\\b.zlv"}, u"D:\\v", u""}},
    {"a repeated option keeps its last value",
     {u"z", u"encrypt", u"-path", u"D:\\1", u"-file", u"a", u"-path", u"D:\\2", u"-file", u"b", u"-clip", u"-clip"},
     {1, 1, {u"D:\\2\\b", u"D:\\2\\a.zlv", u"D:\\2\\b.zlv"}, u"D:\\2", u""}},
    {"a value is taken whatever it looks like", {u"z", u"encrypt", u"-path", u"-file", u"-file", u"-clip"},
     {1, 1, {u"-file\\-clip"}, u"-file", u""}},
    {"-path last gets an empty folder", {u"z", u"encrypt", u"-file", u"a.avi", u"-path"}, {1, 1, {}, u"", u""}},
    {"-dest last gets an empty destination", {u"z", u"encrypt", u"-dest"}, {1, 1, {}, u"", u""}},
    {"an unknown option ends the list", {u"z", u"encrypt", u"-path", u"D:\\v", u"-x", u"-file", u"a.avi"},
     {1, 1, {}, u"D:\\v", u""}},
    {"-file without -path adds nothing", {u"z", u"encrypt", u"-file", u"a.avi"}, {1, 1, {}, u"", u""}},
    {"-clip without -path gives names after a backslash", {u"z", u"decrypt", u"-clip"},
     {2, 0, {u"\\a.zlv", u"\\b.zlv"}, u"", u""}},
    {"-dest loses two backslashes", {u"z", u"encrypt", u"-dest", u"E:\\o\\\\"}, {1, 1, {}, u"", u"E:\\o"}},
    {"-dest loses a slash", {u"z", u"encrypt", u"-dest", u"E:\\o/"}, {1, 1, {}, u"", u"E:\\o"}},
    {"-dest keeps a backslash before a slash", {u"z", u"encrypt", u"-dest", u"E:\\o\\/"}, {1, 1, {}, u"", u"E:\\o\\"}},
    {"an unknown verb reads no options", {u"z", u"open", u"-path", u"D:\\v", u"-file", u"a.avi"},
     {0, 0, {}, u"", u""}},
    {"install reads no options", {u"z", u"install", u"-path", u"D:\\v", u"-file", u"a.avi"}, {0, 0, {}, u"", u""}},
    {"the verb must be argument 1", {u"z", u"-path", u"D:\\v", u"encrypt"}, {0, 0, {}, u"", u""}},
};

TEST(CommandLine, Table) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Clipboard and args are new for each row, so nothing carries over. The two names are on offer
    // in every row, which shows that rows without -clip ignore them.
    FakeClipboard clipboard(kTwoNames);
    CZelvorArgs args;
    FillStartRequest(ReadStartVerb(c.arguments), c.arguments, clipboard, &args);
    EXPECT_EQ(args.verb, c.expected.verb);
    EXPECT_EQ(args.encrypt, c.expected.encrypt);
    EXPECT_EQ(args.files, c.expected.files);
    EXPECT_EQ(args.sourceFolder, c.expected.sourceFolder);
    EXPECT_EQ(args.outputFolder, c.expected.outputFolder);
    EXPECT_TRUE(args.password.empty());
  }
}

TEST(CommandLine, Verbs) {
  // The whole word must match, in any letter case: "encrypted" and "encryp" both fail, and a
  // leading "-" or "/" is not skipped. Arguments after the verb do not change it.
  const struct {
    Strings arguments;
    StartVerb verb;
  } cases[] = {
      {{u"z"}, StartVerb::kNone},
      {{u"z", u""}, StartVerb::kNone},
      {{u"z", u"encrypt"}, StartVerb::kEncrypt},
      {{u"z", u"eNcRyPt"}, StartVerb::kEncrypt},
      {{u"z", u"decrypt"}, StartVerb::kDecrypt},
      {{u"z", u"MODIFY"}, StartVerb::kModify},
      {{u"z", u"Install", u"ignored"}, StartVerb::kInstall},
      {{u"z", u"uninstall"}, StartVerb::kUninstall},
      {{u"z", u"Play", u"-file", u"a.zlv"}, StartVerb::kPlay},
      {{u"z", u"/Open"}, StartVerb::kNone},
      {{u"z", u"encrypted"}, StartVerb::kNone},
      {{u"z", u"encryp"}, StartVerb::kNone},
      {{u"z", u"-encrypt"}, StartVerb::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadStartVerb(c.arguments), c.verb) << testing::PrintToString(c.arguments);
  }
}

// The clipboard is read once, and only for -clip; without Unicode text it adds nothing.
TEST(CommandLine, ClipboardIsReadOnlyForClip) {
  FakeClipboard untouched(kTwoNames);
  CZelvorArgs args;
  Strings oneFile{u"z", u"encrypt", u"-path", u"D:\\v", u"-file", u"a.avi"};
  FillStartRequest(ReadStartVerb(oneFile), oneFile, untouched, &args);
  EXPECT_EQ(untouched.reads, 0);

  FakeClipboard empty(u"", false);
  CZelvorArgs fromClipboard;
  // -clip is given twice, and one read must still do.
  Strings clip{u"z", u"decrypt", u"-path", u"D:\\v", u"-clip", u"-clip"};
  FillStartRequest(ReadStartVerb(clip), clip, empty, &fromClipboard);
  EXPECT_EQ(empty.reads, 1);
  EXPECT_TRUE(fromClipboard.files.empty());
}

// A selection across folders lists full paths, which are taken as they are; bare names still
// go into the -path folder, and nothing that merely looks like a path is taken for one.
TEST(ClipboardList, EntriesFromSeveralFolders) {
  // A full path starts with a letter, a colon and a backslash, or with two backslashes. Anything
  // else goes unchanged behind the folder and a backslash, so "\a.zlv" ends up with two
  // backslashes in a row.
  const struct {
    const char* name;
    const char16_t* entry;
    const char16_t* path;
  } cases[] = {
      {"a name", u"a.zlv", u"D:\\v\\a.zlv"},
      {"a full path on another drive", u"E:\\w\\a.zlv", u"E:\\w\\a.zlv"},
      {"a full path in lower case", u"e:\\a.zlv", u"e:\\a.zlv"},
      {"a path on a share", u"\\\\server\\share\\a.zlv", u"\\\\server\\share\\a.zlv"},
      {"a long path", u"\\\\?\\E:\\w\\a.zlv", u"\\\\?\\E:\\w\\a.zlv"},
      {"drive-relative is no full path", u"E:a.zlv", u"D:\\v\\E:a.zlv"},
      {"one backslash is no full path", u"\\a.zlv", u"D:\\v\\\\a.zlv"},
      {"a digit is no drive", u"1:\\a.zlv", u"D:\\v\\1:\\a.zlv"},
      {"a Chinese name", u"电影.zlv", u"D:\\v\\电影.zlv"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClipboardEntryPath(u"D:\\v", c.entry), c.path) << c.name;
  }

  // 10 + 1 + 10 + 1 units for the two paths and their NULs, and 1 for the empty name: 23.
  FakeClipboard acrossFolders(std::u16string(u"D:\\v\\a.zlv\0E:\\w\\a.zlv\0\0", 23));
  CZelvorArgs args;
  Strings clip{u"z", u"decrypt", u"-path", u"D:\\v", u"-clip"};
  FillStartRequest(ReadStartVerb(clip), clip, acrossFolders, &args);
  // The extra parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(args.files, (Strings{u"D:\\v\\a.zlv", u"E:\\w\\a.zlv"}));
  EXPECT_EQ(args.sourceFolder, u"D:\\v");
}

TEST(ClipboardList, Blocks) {
  // The first empty name ends the list: "a\0\0b\0\0" yields just "a", and a block that begins with
  // NUL yields nothing. The end of the block also closes a name, so "b.z" without its NUL is kept.
  const struct {
    const char* name;
    std::u16string block;
    Strings names;
  } cases[] = {
      {"two names", kTwoNames, {u"a.zlv", u"b.zlv"}},
      {"empty list", std::u16string(u"\0", 1), {}},
      {"empty block", u"", {}},
      {"a block that begins with NUL", std::u16string(u"\0a.zlv\0\0", 8), {}},
      {"one plain line", u"just some text", {u"just some text"}},
      {"no final empty name", std::u16string(u"a.zlv\0b.zlv\0", 12), {u"a.zlv", u"b.zlv"}},
      {"last name without its NUL", std::u16string(u"a.zlv\0b.z", 9), {u"a.zlv", u"b.z"}},
      {"names after the empty one are not read", std::u16string(u"a\0\0b\0\0", 6), {u"a"}},
      {"Chinese names", std::u16string(u"电影.avi\0剧.mkv\0\0", 14), {u"电影.avi", u"剧.mkv"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitClipboardList(c.block), c.names) << c.name;
  }
}

}  // namespace

// play takes a full path in -file as it is, a name only with -path, then the clipboard's
// entries; the same container twice is served once.
TEST(CommandLine, PlayContainerPaths) {
  // With -file b.zlv ahead of a clipboard holding a.zlv and b.zlv, the second b.zlv is dropped and
  // the first keeps its place, giving b, then a. The last row has names on the clipboard but no
  // -clip, so it gives none.
  const struct {
    Strings arguments;
    std::u16string clipboard;
    Strings paths;
  } cases[] = {
      {{u"z", u"play", u"-path", u"D:\\v", u"-file", u"a.zlv"}, u"", {u"D:\\v\\a.zlv"}},
      {{u"z", u"play", u"-file", u"E:\\w\\b.zlv"}, u"", {u"E:\\w\\b.zlv"}},
      {{u"z", u"play", u"-path", u"D:\\v", u"-file", u"\\\\srv\\s\\c.zlv"}, u"", {u"\\\\srv\\s\\c.zlv"}},
      {{u"z", u"play", u"-file", u"a.zlv"}, u"", {}},
      {{u"z", u"play", u"-path", u"D:\\v", u"-clip"}, kTwoNames, {u"D:\\v\\a.zlv", u"D:\\v\\b.zlv"}},
      {{u"z", u"play", u"-path", u"D:\\v", u"-file", u"b.zlv", u"-clip"}, kTwoNames, {u"D:\\v\\b.zlv", u"D:\\v\\a.zlv"}},
      {{u"z", u"play", u"-path", u"D:\\v"}, kTwoNames, {}},
  };
  for (const auto& c : cases) {
    FakeClipboard clipboard(c.clipboard);
    EXPECT_EQ(PlayContainerPaths(c.arguments, clipboard), c.paths) << testing::PrintToString(c.arguments);
  }
}
