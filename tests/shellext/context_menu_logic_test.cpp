// What the Explorer extension decides without a window: the kind of a selection, its folder, the
// menu's entries and verbs, zelvor.exe's command lines, the clipboard list and the answers to
// the shell's command-string requests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/path.h"
#include "shellext/clipboard_file_list.h"
#include "shellext/menu_commands.h"
#include "shellext/selection.h"

namespace {

std::string Utf8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

CSelectionItem File(const char16_t* path) { return {path, false}; }
CSelectionItem Folder(const char16_t* path) { return {path, true}; }

// Folders are left out of the decision. If no file remains the answer is kNone, if all of them end
// in .zlv, in any case, it is kContainers, and a single other file makes it kPlainFiles. Only the
// last extension of the last path part counts: README under D:\x.zlv is plain, its one dot lying
// before the last backslash.
TEST(ContextMenuLogicTest, SelectionKinds) {
  const struct {
    const char* what;
    std::vector<CSelectionItem> items;
    SelectionKind kind;
  } kCases[] = {
      {"one plain file", {File(u"D:\\v\\a.avi")}, SelectionKind::kPlainFiles},
      {"one container in capitals", {File(u"D:\\v\\a.avi.ZLV")}, SelectionKind::kContainers},
      {"mixed case", {File(u"D:\\v\\a.ZlV")}, SelectionKind::kContainers},
      {"a container and a plain file", {File(u"D:\\v\\a.zlv"), File(u"D:\\v\\b.avi")}, SelectionKind::kPlainFiles},
      {"two containers and a folder",
       {File(u"D:\\v\\a.zlv"), Folder(u"D:\\v\\sub"), File(u"D:\\v\\b.zlv")},
       SelectionKind::kContainers},
      {"a folder named like a container", {Folder(u"D:\\v\\x.zlv"), File(u"D:\\v\\a.avi")}, SelectionKind::kPlainFiles},
      {"folders only", {Folder(u"D:\\v"), Folder(u"D:\\w")}, SelectionKind::kNone},
      {"nothing", {}, SelectionKind::kNone},
      {"a.zlv.bak", {File(u"D:\\v\\a.zlv.bak")}, SelectionKind::kPlainFiles},
      {"no dot at all", {File(u"D:\\v\\README")}, SelectionKind::kPlainFiles},
      {"a dot only in a folder of the path", {File(u"D:\\x.zlv\\README")}, SelectionKind::kPlainFiles},
      {"zlv without its dot", {File(u"D:\\v\\azlv")}, SelectionKind::kPlainFiles},
      {"longer extension", {File(u"D:\\v\\a.zlvx")}, SelectionKind::kPlainFiles},
      {"only the extension", {File(u"D:\\v\\.zlv")}, SelectionKind::kContainers},
  };
  for (const auto& testCase : kCases) EXPECT_EQ(ClassifySelection(testCase.items), testCase.kind) << testCase.what;
}

// The folder comes without a closing backslash, even for a drive root. It is later quoted on a
// command line, and by the usual Windows argument rules a backslash right before the closing quote
// would escape that quote.
TEST(ContextMenuLogicTest, FolderAndFileNameOfAPath) {
  EXPECT_EQ(Utf8(FolderOfPath(u"C:\\a.avi")), "C:");
  EXPECT_EQ(Utf8(FolderOfPath(u"D:\\视频\\a.avi")), "D:\\视频");
  EXPECT_EQ(Utf8(FileNameOfPath(u"D:\\视频\\电影 1.avi")), "电影 1.avi");
  EXPECT_EQ(Utf8(FileNameOfPath(u"a.avi")), "a.avi");
}

TEST(ContextMenuLogicTest, EntriesAndVerbsByOffset) {
  std::vector<CMenuEntry> encrypt = MenuEntries(true);
  ASSERT_EQ(encrypt.size(), 1u);
  EXPECT_EQ(encrypt[0].offset, 0u);
  EXPECT_EQ(Utf8(encrypt[0].text), "加密文件");
  std::vector<CMenuEntry> decrypt = MenuEntries(false);
  ASSERT_EQ(decrypt.size(), 2u);
  EXPECT_EQ(Utf8(decrypt[0].text), "解密文件");
  EXPECT_EQ(Utf8(decrypt[1].text), "修改密码");
  EXPECT_EQ(decrypt[1].offset, 1u);
  EXPECT_EQ(Utf8(kMenuTitle), "ZelVOR");

  EXPECT_EQ(Utf8(VerbForOffset(true, 0)), "encrypt");
  EXPECT_EQ(Utf8(VerbForOffset(false, 0)), "decrypt");
  EXPECT_EQ(Utf8(VerbForOffset(false, 1)), "modify");
  EXPECT_EQ(Utf8(VerbForOffset(true, 1)), "modify");
  EXPECT_EQ(VerbForOffset(false, 2), nullptr);
  // An offset wider than 16 bits must be refused as it stands: cut to its low word, 0x10000 would
  // become 0 and answer encrypt.
  EXPECT_EQ(VerbForOffset(true, 0x10000), nullptr);
}

// 播放 comes after the others, only for one container, and its offset starts play.
TEST(ContextMenuLogicTest, PlayForOneContainerOnly) {
  // A plain file outweighs oneContainer: with both flags set the menu still has its one entry, and
  // offset 2 has no verb.
  const struct {
    bool hasPlainFile;
    bool oneContainer;
    std::vector<const char*> entries;
    const char* verbAt2;
  } kCases[] = {
      {false, true, {"解密文件", "修改密码", "播放"}, "play"},
      {false, false, {"解密文件", "修改密码"}, nullptr},
      {true, false, {"加密文件"}, nullptr},
      {true, true, {"加密文件"}, nullptr},
  };
  for (const auto& c : kCases) {
    std::vector<CMenuEntry> entries = MenuEntries(c.hasPlainFile, c.oneContainer);
    ASSERT_EQ(entries.size(), c.entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].offset, i);
      EXPECT_EQ(Utf8(entries[i].text), c.entries[i]);
    }
    const char16_t* verb = VerbForOffset(c.hasPlainFile, 2, c.oneContainer);
    // A std::string cannot be built from a null pointer, so both sides put (none) in its place
    // before they are compared.
    EXPECT_EQ(verb ? Utf8(verb) : std::string("(none)"), c.verbAt2 ? c.verbAt2 : "(none)");
  }
  EXPECT_EQ(Utf8(VerbForOffset(false, 1, true)), "modify");
  EXPECT_EQ(VerbForOffset(false, 3, true), nullptr);
}

TEST(ContextMenuLogicTest, CommandLines) {
  // Both values are quoted because either may hold spaces: unquoted, a b.avi would arrive as two
  // arguments. The clipboard form has no -file, as its names travel in the clipboard block.
  EXPECT_EQ(Utf8(FileCommandLine(u"encrypt", u"D:\\视频", u"a b.avi")), "encrypt -path \"D:\\视频\" -file \"a b.avi\"");
  EXPECT_EQ(Utf8(FileCommandLine(u"modify", u"C:", u"a.zlv")), "modify -path \"C:\" -file \"a.zlv\"");
  EXPECT_EQ(Utf8(ClipboardCommandLine(u"decrypt", u"D:\\v")), "decrypt -path \"D:\\v\" -clip");
}

TEST(ContextMenuLogicTest, ClipboardListHoldsTheFileNamesEachWithItsNulAndOneMore) {
  std::u16string list =
      ClipboardFileList({File(u"D:\\v\\a.zlv"), Folder(u"D:\\v\\sub"), File(u"D:\\v\\电影.zlv")}, u"D:\\v");
  // The length is given because the literal holds NULs; from the pointer alone the string would
  // end after a.zlv. The 14 units are 5 + 1, 6 + 1 and 1 to close; the folder in between adds
  // nothing.
  EXPECT_EQ(list, std::u16string(u"a.zlv\0电影.zlv\0\0", 14));
  // 2 × ((5 + 1) + (6 + 1)) + 2 bytes.
  EXPECT_EQ(list.size() * sizeof(char16_t), 28u);
  // With no file to name, only the closing NUL is left.
  EXPECT_EQ(ClipboardFileList({Folder(u"D:\\v")}, u"D:"), std::u16string(1, u'\0'));
}

// A clipboard block of these entries: each with its NUL, and one more.
std::u16string ListBlock(const std::vector<std::u16string>& entries) {
  std::u16string block;
  for (const std::u16string& entry : entries) block += entry + u'\0';
  return block + u'\0';
}

// The program joins every name to the one folder of its command line: a selection across
// folders must not send a name that the wrong folder may also hold.
TEST(ContextMenuLogicTest, ClipboardListFromSeveralFoldersHoldsFullPaths) {
  const struct {
    const char* what;
    std::vector<CSelectionItem> items;
    std::vector<std::u16string> entries;
  } kCases[] = {
      {"two folders", {File(u"D:\\v\\a.zlv"), File(u"E:\\w\\a.zlv")}, {u"D:\\v\\a.zlv", u"E:\\w\\a.zlv"}},
      {"a file in a subfolder", {File(u"D:\\v\\a.avi"), File(u"D:\\v\\sub\\b.avi")},
       {u"D:\\v\\a.avi", u"D:\\v\\sub\\b.avi"}},
      {"a share and a drive root", {File(u"\\\\srv\\s\\a.avi"), File(u"C:\\b.avi")},
       {u"\\\\srv\\s\\a.avi", u"C:\\b.avi"}},
      {"the first item a folder elsewhere", {Folder(u"E:\\w\\sub"), File(u"D:\\v\\a.zlv"), File(u"D:\\v\\b.zlv")},
       {u"D:\\v\\a.zlv", u"D:\\v\\b.zlv"}},
      {"a folder elsewhere is not listed", {File(u"D:\\v\\a.zlv"), Folder(u"E:\\w\\sub"), File(u"D:\\v\\b.zlv")},
       {u"a.zlv", u"b.zlv"}},
  };
  // Files are compared with the folder passed in, not with each other: when the first item is a
  // folder in E:\w, two files of D:\v both keep their full path though they share a folder. One
  // file outside gives every entry its full path, and a subfolder counts as outside. A folder item
  // is neither listed nor compared.
  for (const auto& testCase : kCases) {
    EXPECT_EQ(ClipboardFileList(testCase.items, FolderOfPath(testCase.items[0].path)), ListBlock(testCase.entries))
        << testCase.what;
  }
}

TEST(ContextMenuLogicTest, CommandStringRequests) {
  // GCS_VERBA 0, GCS_HELPTEXTA 1, GCS_VALIDATEA 2, GCS_VERBW 4, GCS_HELPTEXTW 5, GCS_VALIDATEW 6.
  const struct {
    uint32_t flags;
    uintptr_t offset;
    const char* text;  // nullptr: E_INVALIDARG
  } kCases[] = {
      {4, 0, "自定义菜单1"}, {5, 1, "自定义菜单2"}, {6, 2, "自定义菜单3"}, {1, 3, "自定义菜单4"},
      {0, 0, nullptr},         {2, 0, nullptr},         {4, 4, nullptr},         {1, 4, nullptr},
  };
  // The offset picks the text, and the flags decide whether it may be had: help text in both
  // forms, verb and validation in the wide form alone. Offset 4 is past the last text in either
  // form.
  for (const auto& testCase : kCases) {
    std::u16string text;
    bool answered = CommandStringText(testCase.flags, testCase.offset, &text);
    EXPECT_EQ(answered, testCase.text != nullptr) << testCase.flags << " " << testCase.offset;
    if (answered) {
      EXPECT_EQ(Utf8(text), testCase.text);
    }
  }
  EXPECT_TRUE(IsUnicodeCommandStringRequest(4));
  EXPECT_FALSE(IsUnicodeCommandStringRequest(1));
}

TEST(ContextMenuLogicTest, CutsTextToItsBuffer) {
  // The count is the buffer's size, NUL included. The text has 6 units, so 7 takes it whole, 4
  // leaves room for three characters and 1 for the NUL only; 0 has not even that.
  EXPECT_EQ(Utf8(CutToUnits(u"自定义菜单1", 7)), "自定义菜单1");
  EXPECT_EQ(Utf8(CutToUnits(u"自定义菜单1", 4)), "自定义");
  EXPECT_EQ(Utf8(CutToUnits(u"自定义菜单1", 1)), "");
  EXPECT_EQ(Utf8(CutToUnits(u"自定义菜单1", 0)), "");

  ASSERT_TRUE(platform::SetAnsiCodePage(936));
  // The digit has a literal of its own because a hex escape takes in every hex digit that follows:
  // \xA5 would swallow the 1.
  const std::string gbk = "\xD7\xD4\xB6\xA8\xD2\xE5\xB2\xCB\xB5\xA5" "1";  // 自定义菜单1 in code page 936
  EXPECT_EQ(CutToAnsiBytes(u"自定义菜单1", 12), gbk);
  // The text is 5 × 2 + 1 = 11 bytes and needs 12 with its NUL. At 11 the digit goes; at 10 there
  // are 9 bytes for text, enough for four characters but not the fifth.
  EXPECT_EQ(CutToAnsiBytes(u"自定义菜单1", 11), gbk.substr(0, 10));
  EXPECT_EQ(CutToAnsiBytes(u"自定义菜单1", 10), gbk.substr(0, 8));  // never half a character
  EXPECT_EQ(CutToAnsiBytes(u"自定义菜单1", 1), "");
  EXPECT_EQ(CutToAnsiBytes(u"自定义菜单1", 0), "");
  // Keeps page 936 from staying set for later tests in the same process.
  platform::SetAnsiCodePage(0);
}

}  // namespace
