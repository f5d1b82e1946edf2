/*
 * Checks taking paths apart and joining them, converting names between UTF-8 and UTF-16, and
 * recognising one file under two spellings.
 */
#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/path.h"
#include "tests/test_support.h"

using namespace platform;

namespace {

const std::u16string kSep(1, kPathSeparator);

TEST(PathTest, NameAndFolderParts) {
  std::u16string path = u"v" + kSep + u"x" + kSep + u"a.avi";
  EXPECT_EQ(FileNamePart(path), u"a.avi");
  EXPECT_EQ(FolderPart(path), u"v" + kSep + u"x");
  EXPECT_EQ(FileNamePart(u"a.avi"), u"a.avi");
  EXPECT_EQ(FolderPart(u"a.avi"), u"");
  EXPECT_EQ(JoinPath(u"v" + kSep, u"a"), u"v" + kSep + u"a");
}

TEST(PathTest, Utf8RoundTrip) {
  const std::u16string texts[] = {u"", u"plain", u"中文.avi", u"\U0001F600 emoji", u"caf\u00e9"};
  for (const auto& text : texts) EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  EXPECT_EQ(Utf16ToUtf8(u"中"), "\xe4\xb8\xad");
  // The literal is split because b is a hex digit and would otherwise join the \xff escape.
  EXPECT_EQ(Utf8ToUtf16("a\xff" "b"), u"a\uFFFDb");
  // A character cut short after two of its three bytes gives one replacement for each byte.
  EXPECT_EQ(Utf8ToUtf16("\xe4\xb8"), u"\uFFFD\uFFFD");
}

TEST(PathTest, AliasesNameTheSameFile) {
  test_support::ScratchFolder folder;
  std::u16string file = folder.File(u"a.bin");
  ASSERT_TRUE(test_support::WriteBytes(file, "x"));
  std::u16string alias = folder.path() + kSep + u"." + kSep + u"sub" + kSep + u".." + kSep + u"a.bin";
  // sub must exist before the alias is resolved: walking through a missing folder can fail, even
  // when .. leaves it again.
  ASSERT_TRUE(CreateFolder(folder.File(u"sub")));
  EXPECT_EQ(FullPath(alias), FullPath(file));
  EXPECT_TRUE(IsSameFile(alias, file));
  EXPECT_FALSE(IsSameFile(file, folder.File(u"other.bin")));
}

}  // namespace
