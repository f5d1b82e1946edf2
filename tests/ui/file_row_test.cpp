// What a file-list row shows: recognition by content, type and size texts, column widths.
#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "tests/batch/container_fixture.h"
#include "tests/test_support.h"
#include "ui/file_row.h"
#include "ui/file_row_pool.h"

namespace {

using platform::Utf16ToUtf8;
using test_support::ScratchFolder;

// A row as UTF-8 text, so that one comparison covers all its fields and the expected values can be
// plain literals.
struct RowSeen {
  std::string name, status, size, type, storedName;
  int usable;
  bool operator==(const RowSeen& o) const {
    return name == o.name && status == o.status && size == o.size && type == o.type &&
           storedName == o.storedName && usable == o.usable;
  }
};

// GoogleTest uses this operator to print a row in a failure message. It has to stand in the
// namespace of RowSeen to be found.
std::ostream& operator<<(std::ostream& out, const RowSeen& r) {
  return out << r.name << " | " << r.status << " | " << r.size << " | " << r.type << " | " << r.storedName << " | "
             << r.usable;
}

RowSeen Recognize(const std::u16string& path) {
  FileRow row;
  // An EXPECT does not leave the helper, so a path that gives no row is reported here and the
  // caller's comparison still runs on the row as it was left.
  EXPECT_TRUE(RecognizeFileRow(path, &row)) << Utf16ToUtf8(path);
  EXPECT_EQ(Utf16ToUtf8(row.path), Utf16ToUtf8(path));
  return {Utf16ToUtf8(row.name),       Utf16ToUtf8(row.status),     Utf16ToUtf8(row.sizeText),
          Utf16ToUtf8(row.type),       Utf16ToUtf8(row.storedName), row.usable};
}

TEST(RecognizeFileRow, ContainerByContentPlainFileAndMissingFile) {
  ScratchFolder scratch;
  ASSERT_TRUE(platform::SetAnsiCodePage(936));  // the stored name is Chinese
  // A container renamed to .avi is still a container: its type is ZLV and its stored name shows.
  std::u16string renamed = scratch.File(u"holiday.avi");
  ASSERT_TRUE(test_support::MakeContainer(renamed, u"海边.mkv", std::string(3000, 'x'), u"pw"));
  uint64_t containerSize = 0;
  // The expected size is read from disk, because the container is not the same size as the 3000
  // bytes put into it.
  ASSERT_TRUE(platform::GetFileSizeAt(renamed, &containerSize));
  std::u16string plain = scratch.File(u"clip.Mp4");
  ASSERT_TRUE(test_support::WriteBytes(plain, std::string(2048, 'p')));

  EXPECT_EQ(Recognize(renamed), (RowSeen{"holiday.avi", "正常", Utf16ToUtf8(FormatSizeText(containerSize)), "ZLV",
                                         "海边.mkv", 1}));
  EXPECT_EQ(Recognize(plain), (RowSeen{"clip.Mp4", "正常", "2 KB", "MP4", "", 1}));
  // A missing file still gets a row, marked unusable. Its type comes from the name alone, and its
  // size shows the smallest text, "1 KB".
  EXPECT_EQ(Recognize(scratch.File(u"gone.mkv")), (RowSeen{"gone.mkv", "不可用", "1 KB", "MKV", "", 0}));
  // The code page outlives this test, so it is reset for the tests that follow.
  platform::SetAnsiCodePage(0);
}

// A strong container hides its stored name: the row shows the container's own name without
// ".zlv" instead, also when another program holds it open for reading.
TEST(RecognizeFileRow, StrongContainerShowsItsOwnName) {
  ScratchFolder scratch;
  const std::string plain(70000, 's');
  // Just a closing ".zlv" is cut, in either letter case: "film.mkv.ZLV" shows "film.mkv",
  // "renamed.avi" stays whole, and a file named only ".zlv" shows an empty text.
  const struct {
    std::u16string file;
    const char* shown;
  } cases[] = {{u"假期.zlv", "假期"}, {u"film.mkv.ZLV", "film.mkv"}, {u"renamed.avi", "renamed.avi"}, {u".zlv", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.file));
    std::u16string path = scratch.File(c.file);
    ASSERT_TRUE(test_support::MakeStrongContainer(path, u"海边.mkv", plain, u"pw"));
    uint64_t size = 0;
    ASSERT_TRUE(platform::GetFileSizeAt(path, &size));
    const RowSeen expected{Utf16ToUtf8(c.file), "正常", Utf16ToUtf8(FormatSizeText(size)), "ZLV", c.shown, 1};
    EXPECT_EQ(Recognize(path), expected);
    // The holder shares reading but not writing, so the second recognition must give the same row
    // while the file cannot be opened for writing.
    platform::FileHandle held = platform::FileOpen(path.c_str(), platform::kAccessRead, platform::kShareRead,
                                                   platform::kOpenExisting);
    ASSERT_TRUE(held);
    EXPECT_EQ(Recognize(path), expected) << "held open for reading";
    // Closed before the scratch folder goes, as Windows does not delete a file that is held open
    // without delete sharing.
    platform::FileClose(held);
  }
}

TEST(RecognizeFileRow, FileHeldOpenByAnotherHandleIsUnusable) {
  ScratchFolder scratch;
  std::u16string path = scratch.File(u"busy.avi");
  ASSERT_TRUE(test_support::WriteBytes(path, std::string(5000, 'b')));
  // Sharing nothing keeps every other opener out, even one that just reads.
  platform::FileHandle held = platform::FileOpen(path.c_str(), platform::kAccessRead, platform::kShareNone,
                                                 platform::kOpenExisting);
  ASSERT_TRUE(held);
  // The 5000 bytes would show as "4 KB". The "1 KB" tells that the size of a file that cannot be
  // opened is not shown.
  EXPECT_EQ(Recognize(path), (RowSeen{"busy.avi", "不可用", "1 KB", "AVI", "", 0}));
  platform::FileClose(held);
  // The same path is usable once the handle is closed, so the hold was the cause and not the file.
  EXPECT_EQ(Recognize(path).usable, 1);
}

// Another program reading a container, sharing it for writing too, leaves it usable as a
// container, as opening it shared for reading shows.
TEST(RecognizeFileRow, ContainerReadBySharingProgramStaysAContainer) {
  ScratchFolder scratch;
  std::u16string path = scratch.File(u"shared.zlv");
  ASSERT_TRUE(test_support::MakeContainer(path, u"a.avi", std::string(100, 'a'), u"pw"));
  platform::FileHandle held = platform::FileOpen(path.c_str(), platform::kAccessRead, platform::kShareReadWrite,
                                                 platform::kOpenExisting);
  ASSERT_TRUE(held);
  RowSeen seen = Recognize(path);
  EXPECT_EQ(seen.type, "ZLV");
  EXPECT_EQ(seen.storedName, "a.avi");
  EXPECT_EQ(seen.usable, 1);
  platform::FileClose(held);
}

// Rows recognised on several threads are the rows recognised one by one, in the paths' order:
// containers, plain and missing files, a folder, and one file named twice, which a worker may
// hold without sharing while another tries it.
TEST(RecognizeFileRows, SameRowsInOrderOnWorkers) {
  ScratchFolder scratch;
  std::vector<std::u16string> paths;
  // Five kinds of path take turns, 30 of each, so neighbouring paths give different rows and a
  // result stored in the wrong place is noticed.
  for (int i = 0; i < 150; ++i) {
    std::u16string name = u"f" + platform::Utf8ToUtf16(std::to_string(i));
    switch (i % 5) {
      case 0: ASSERT_TRUE(test_support::MakeContainer(scratch.File(name), name + u".avi", "data", u"pw")); break;
      // Sizes run from 100 bytes at i = 1 to 14600 at i = 146, so the size texts run from "1 KB"
      // to "14 KB" and help to tell the rows apart.
      case 1: ASSERT_TRUE(test_support::WriteBytes(scratch.File(name + u".mkv"), std::string(i * 100, 'p'))); name += u".mkv"; break;
      case 2: name += u".gone"; break;
      // Names the container made at i = 0 again, 30 times over. The continue belongs to the for
      // loop and skips the push after the switch.
      case 3: paths.push_back(paths.front()); continue;
      default: paths.push_back(scratch.path()); continue;
    }
    paths.push_back(scratch.File(name));
  }
  std::vector<RecognizedRow> rows = RecognizeFileRows(paths, 4);
  // Each path has a result, the folders included, so index i means the same in both vectors.
  // ASSERT stops the test before a shorter vector could be read past its end.
  ASSERT_EQ(rows.size(), paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    FileRow alone;
    // The comparison row is made after the workers have finished, so no hold of theirs can make it
    // unusable.
    bool listed = RecognizeFileRow(paths[i], &alone);
    ASSERT_EQ(rows[i].listed, listed) << Utf16ToUtf8(paths[i]);
    // A folder gives no row, so there are no texts to compare.
    if (!listed) continue;
    for (int column = 0; column < kColumnCount; ++column) {
      EXPECT_EQ(Utf16ToUtf8(rows[i].row.Text(static_cast<FileColumn>(column))),
                Utf16ToUtf8(alone.Text(static_cast<FileColumn>(column))));
    }
    EXPECT_EQ(rows[i].row.usable, alone.usable) << Utf16ToUtf8(paths[i]);
  }
}

TEST(RecognitionWorkers, NoneExtraForAFewPathsAndAtMostFour) {
  struct Case { size_t count; unsigned hardware, workers; };
  // Both numbers limit the result. On 8 threads, 31 paths get one worker and 32 get two. A long
  // list gets at least two workers even on one hardware thread, and no more than four on 64.
  for (const Case& c : {Case{0, 8, 1}, Case{31, 8, 1}, Case{32, 8, 2}, Case{10000, 1, 2}, Case{10000, 2, 2},
                        Case{10000, 3, 3}, Case{10000, 64, 4}, Case{64, 64, 4}}) {
    EXPECT_EQ(RecognitionWorkers(c.count, c.hardware), c.workers) << c.count << " paths, " << c.hardware << " threads";
  }
}

TEST(RecognizeFileRow, ReadOnlyFileAndReadOnlyContainerAreUnusable) {
  if (test_support::RunningUnderWine()) {
    GTEST_SKIP() << "Wine run as root opens read-only files for writing; Windows and POSIX refuse";
  }
  ScratchFolder scratch;
  std::u16string plain = scratch.File(u"locked.avi");
  std::u16string container = scratch.File(u"locked.avi.zlv");
  ASSERT_TRUE(test_support::WriteBytes(plain, "abc"));
  ASSERT_TRUE(test_support::MakeContainer(container, u"locked.avi", "abc", u"pw"));
  ASSERT_TRUE(platform::SetReadOnly(plain, true));
  ASSERT_TRUE(platform::SetReadOnly(container, true));
  EXPECT_EQ(Recognize(plain), (RowSeen{"locked.avi", "不可用", "1 KB", "AVI", "", 0}));
  // The content cannot be recognised here: the stored name stays empty, and "ZLV" is also what the
  // ending of the file name gives.
  EXPECT_EQ(Recognize(container), (RowSeen{"locked.avi.zlv", "不可用", "1 KB", "ZLV", "", 0}));
  platform::SetReadOnly(plain, false);
  platform::SetReadOnly(container, false);
}

TEST(RecognizeFileRow, FolderGivesNoRow) {
  ScratchFolder scratch;
  FileRow row;
  // Unlike a missing file, which gets an unusable row, a folder is refused outright.
  EXPECT_FALSE(RecognizeFileRow(scratch.path(), &row));
}

TEST(TypeText, TextAfterTheLastDotOfTheWholePath) {
  // The search for the dot does not stop at a backslash: in "C:\my.dir\movie" the last dot is in
  // the folder name, so the type becomes "DIR\MOVIE". No dot and a closing dot both give an empty
  // text.
  const std::pair<std::u16string, std::string> cases[] = {
      {u"C:\\films\\movie.avi", "AVI"},     {u"C:\\films\\movie", ""},
      {u"C:\\my.dir\\movie", "DIR\\MOVIE"}, {u"C:\\a\\b.tar.Gz", "GZ"},
      {u"C:\\a\\trailing.", ""},            {u"C:\\a\\电影.rmvb", "RMVB"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(Utf16ToUtf8(TypeText(path)), type) << Utf16ToUtf8(path);
}

TEST(FormatSizeText, WholeKilobytesWithGroupedDigits) {
  // Bytes are divided by 1024 and rounded down, with 1 as the least: 2047 gives 1 and 2048 gives
  // 2. The largest value gives 2^54 - 1; adding 1023 first to round up would wrap around there.
  const std::pair<uint64_t, std::string> cases[] = {
      {0, "1 KB"},           {1023, "1 KB"},          {1024, "1 KB"},
      {2047, "1 KB"},        {2048, "2 KB"},          {999 * 1024, "999 KB"},
      {1000 * 1024, "1,000 KB"}, {1263616, "1,234 KB"}, {1048576, "1,024 KB"},
      {1234567ull * 1024, "1,234,567 KB"}, {~0ull, "18,014,398,509,481,983 KB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(Utf16ToUtf8(FormatSizeText(bytes)), text) << bytes;
}

TEST(ColumnWidths, RuleOfTwentiethsAndNothingNegative) {
  using Widths = std::array<int, kColumnCount>;
  // With a = width / 20 in whole numbers, the columns are 4a, 2a - 15, three times 3a, and width -
  // 12a - 10. For 1000, a is 50 and the last column is 1000 - 600 - 10 = 390.
  EXPECT_EQ(ColumnWidths(1000), (Widths{200, 85, 150, 150, 150, 390}));
  EXPECT_EQ(ColumnWidths(759), (Widths{148, 59, 111, 111, 111, 305}));  // a = 37
  EXPECT_EQ(ColumnWidths(100), (Widths{20, 0, 15, 15, 15, 30}));      // 2a - 15 < 0
  // The last column would be -10 here, so it is held at 0 as well.
  EXPECT_EQ(ColumnWidths(0), (Widths{0, 0, 0, 0, 0, 0}));
}

}  // namespace
