#include <gtest/gtest.h>

#include "batch/output_names.h"
#include "platform/path.h"
#include "tests/test_support.h"

namespace {

using test_support::ScratchFolder;
using test_support::WriteBytes;

TEST(OutputNamesTest, UniqueNameNumbersTheStem) {
  ScratchFolder folder;
  ASSERT_TRUE(WriteBytes(folder.File(u"a.avi.zlv"), "x"));
  EXPECT_EQ(MakeUniqueName(folder.File(u"a.avi.zlv")), folder.File(u"a.avi(1).zlv"));
  ASSERT_TRUE(WriteBytes(folder.File(u"a.avi(1).zlv"), "x"));
  EXPECT_EQ(MakeUniqueName(folder.File(u"a.avi.zlv")), folder.File(u"a.avi(2).zlv"));
  EXPECT_EQ(MakeUniqueName(folder.File(u"movie")), folder.File(u"movie(1)"));
  EXPECT_EQ(MakeUniqueName(folder.File(u".hidden")), folder.File(u"(1).hidden"));
  EXPECT_EQ(MakeUniqueName(u"movie.avi"), u"");  // no folder
}

TEST(OutputNamesTest, StoredNameCannotLeaveTheOutputFolder) {
  struct Case {
    std::u16string stored, container, expected;
  } cases[] = {
      {u"clip.avi", u"clip.avi.zlv", u"clip.avi"},
      {u"中文 片.avi", u"x.zlv", u"中文 片.avi"},
      {u"..\\..\\x", u"c.zlv", u"x"},
      {u"../../x", u"c.zlv", u"x"},
      {u"/etc/passwd", u"c.zlv", u"passwd"},
      {u"C:\\x", u"c.zlv", u"x"},
      {u"C:x", u"c.zlv", u"x"},
      {u"\\\\server\\share\\y.avi", u"c.zlv", u"y.avi"},
      {u"a\u0001b\u007f", u"c.zlv", u"ab"},
      {u"a<b>c:d\"e|f?g*h", u"c.zlv", u"a_b_c_d_e_f_g_h"},
      {u"name. . ", u"c.zlv", u"name"},
      {u"..x", u"c.zlv", u"..x"},
      // Nothing usable: the container's own name without .zlv.
      {u"", u"movie.avi.zlv", u"movie.avi"},
      {u".", u"movie.ZLV", u"movie"},
      {u"..", u"movie.zlv", u"movie"},
      {u"x\\", u"movie.zlv", u"movie"},
      {u"\u0001\u0002", u"movie.zlv", u"movie"},
      {u"CON", u"movie.zlv", u"movie"},
      {u"nul.txt", u"movie.zlv", u"movie"},
      {u"Com1.avi", u"movie.zlv", u"movie"},
      {u"lpt9", u"movie.zlv", u"movie"},
      {u"aux .avi", u"movie.zlv", u"movie"},
      {u"CONIN$", u"movie.zlv", u"movie"},
      {u"conout$.txt", u"movie.zlv", u"movie"},
      {u"CONIN$ .avi", u"movie.zlv", u"movie"},
      {u"CONOUT$.a.b", u"movie.zlv", u"movie"},
      {u"CONIN", u"movie.zlv", u"CONIN"},
      {u"CONOUT$x.avi", u"movie.zlv", u"CONOUT$x.avi"},
      {u"COM0", u"movie.zlv", u"COM0"},
      {u"CONSOLE", u"movie.zlv", u"CONSOLE"},
      // The container's name is unusable too.
      {u"..", u".zlv", u"output"},
      {u"CON", u"con.zlv", u"output"},
      {u"CONOUT$", u"conin$.zlv", u"output"},
      {u"", u"", u"output"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SafeOutputName(c.stored, c.container), c.expected)
        << platform::Utf16ToUtf8(c.stored) << " in " << platform::Utf16ToUtf8(c.container);
  }
}

// An output name that reached an existing file under another long name reached it by its 8.3
// short alias: that is another file. The system says which long name it found (on Windows the
// file's own; on POSIX always the name asked for); these rows stand in for it.
TEST(OutputNamesTest, AnExistingFileWithAnotherLongNameIsAnotherFile) {
  struct Case {
    std::u16string asked, longName;
    bool another;
  } cases[] = {
      {u"PROGRA~1", u"Program Files", true},
      {u"MOVIE~1.AVI", u"movie clip.avi", true},
      {u"movie~1.avi", u"Movie Clip.avi", true},
      {u"PROG~3LQ.AVI", u"Program Files Long Name.avi", true},  // the form Wine makes
      {u"a.avi", u"a.avi", false},
      {u"A.AVI", u"a.avi", false},  // the same name in other letter case: the same file
      {u"MOVIE~1.AVI", u"MOVIE~1.AVI", false},  // a file really named so
      {u"\u00c9t\u00e9.avi", u"\u00e9t\u00e9.avi", true},  // only ASCII case is folded: a number, never a loss
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsAliasOfAnotherName(c.asked, c.longName), c.another)
        << platform::Utf16ToUtf8(c.asked) << " for " << platform::Utf16ToUtf8(c.longName);
  }
  ScratchFolder folder;
  ASSERT_TRUE(WriteBytes(folder.File(u"a.avi"), "x"));
  EXPECT_FALSE(NamesAnotherFile(folder.File(u"a.avi")));
  EXPECT_FALSE(NamesAnotherFile(folder.File(u"missing.avi")));
}

}  // namespace
