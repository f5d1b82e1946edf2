/*
 * Runs the platform's file calls on real files, mostly in a scratch folder for each test, and
 * checks both the results and the Windows error codes left behind. The code is read straight after
 * the failing call, since a later call may replace it. Handles are closed within each test,
 * because an open one would affect the sharing seen by the next open or delete.
 */
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "tests/test_support.h"

using namespace platform;
using test_support::ScratchFolder;

namespace {

struct OpenMode {
  uint32_t access;
  uint32_t share;
};
// Two opens of the same file, the first still held during the second. The second succeeds only
// when each side's share mode admits the access of the other. In the fourth row the holder has
// write access and the newcomer shares only read, so it is refused although it merely wants to
// read; the fifth row shares write as well and opens.
struct SharingCase {
  const char* what;
  OpenMode first, second;
  bool secondOpens;
};

TEST(FileTest, SharingFollowsWindowsRules) {
  const SharingCase cases[] = {
      {"exclusive holder refuses readers", {kAccessReadWrite, kShareNone}, {kAccessRead, kShareReadWrite}, false},
      {"two readers sharing read", {kAccessRead, kShareRead}, {kAccessRead, kShareRead}, true},
      {"writer refused by read-only sharing", {kAccessRead, kShareRead}, {kAccessReadWrite, kShareReadWrite}, false},
      {"reader must share holder's write", {kAccessReadWrite, kShareRead}, {kAccessRead, kShareRead}, false},
      {"reader sharing holder's write", {kAccessReadWrite, kShareRead}, {kAccessRead, kShareReadWrite}, true},
      {"write-only exclusive holder", {kAccessWrite, kShareNone}, {kAccessRead, kShareReadWrite}, false},
  };
  ScratchFolder folder;
  std::u16string path = folder.File(u"shared.bin");
  ASSERT_TRUE(test_support::WriteBytes(path, "data"));
  for (const auto& c : cases) {
    FileHandle first = FileOpen(path.c_str(), c.first.access, c.first.share, kOpenExisting);
    ASSERT_NE(first, nullptr) << c.what;
    FileHandle second = FileOpen(path.c_str(), c.second.access, c.second.share, kOpenExisting);
    EXPECT_EQ(second != nullptr, c.secondOpens) << c.what;
    if (!second) {
      EXPECT_EQ(LastErrorCode(), kErrorSharingViolation) << c.what;
    }
    // second is null in the refused rows, so the test relies on FileClose accepting null.
    FileClose(second);
    FileClose(first);
  }
  // An exclusive open conflicts with a handle left over from any row, so it succeeds only if they
  // have all been released.
  FileHandle again = FileOpen(path.c_str(), kAccessReadWrite, kShareNone, kOpenExisting);
  EXPECT_NE(again, nullptr) << "closing releases the sharing";
  FileClose(again);
}

TEST(FileTest, OpenFailuresCarryWindowsCodes) {
  ScratchFolder folder;
  std::u16string existing = folder.File(u"a.bin");
  ASSERT_TRUE(test_support::WriteBytes(existing, "x"));
  struct {
    const char* what;
    std::u16string path;
    uint32_t access;
    CreationDisposition disposition;
    uint32_t error;
  } cases[] = {
      {"create-new on an existing file", existing, kAccessWrite, kCreateNew, kErrorFileExists},
      {"missing file", folder.File(u"none.bin"), kAccessRead, kOpenExisting, kErrorFileNotFound},
      {"missing folder on the way", folder.File(u"none") + u"/x.bin", kAccessWrite, kCreateNew, kErrorPathNotFound},
      {"a folder", folder.path(), kAccessReadWrite, kOpenExisting, kErrorAccessDenied},
  };
  for (const auto& c : cases) {
    // Cleared for each row, so that a code left by the row before cannot pass for this one's.
    SetLastErrorCode(0);
    EXPECT_EQ(FileOpen(c.path.c_str(), c.access, kShareNone, c.disposition), nullptr) << c.what;
    EXPECT_EQ(LastErrorCode(), c.error) << c.what;
  }
}

TEST(FileTest, ReadOnlyFileRefusesWriteAccess) {
  ScratchFolder folder;
  std::u16string path = folder.File(u"locked.bin");
  ASSERT_TRUE(test_support::WriteBytes(path, "x"));
  ASSERT_TRUE(SetReadOnly(path, true));
  FileHandle writer = FileOpen(path.c_str(), kAccessReadWrite, kShareNone, kOpenExisting);
  if (writer && test_support::RunningUnderWine()) {
    FileClose(writer);
    GTEST_SKIP() << "Wine running as root ignores the read-only attribute";
  }
  EXPECT_EQ(writer, nullptr);
  EXPECT_EQ(LastErrorCode(), kErrorAccessDenied);
  // The attribute blocks writing only: the same file must still open for reading.
  FileHandle reader = FileOpen(path.c_str(), kAccessRead, kShareRead, kOpenExisting);
  EXPECT_NE(reader, nullptr);
  FileClose(reader);
}

TEST(FileTest, PositionsAndSizesAbove4GiB) {
  ScratchFolder folder;
  std::u16string path = folder.File(u"big.bin");
  // 5 GiB + 7 is 5368709127 bytes. Cut to 32 bits it would be 1073741831, so a size or offset that
  // loses its upper half shows at once. The file is sparse to avoid writing all of it.
  const uint64_t size = (uint64_t(5) << 30) + 7;
  ASSERT_TRUE(test_support::MakeSparseFile(path, size, "tail!!!"));
  FileHandle file = FileOpen(path.c_str(), kAccessReadWrite, kShareNone, kOpenExisting);
  ASSERT_NE(file, nullptr);
  uint64_t measured = 0, position = 0;
  ASSERT_TRUE(FileGetSize(file, &measured));
  EXPECT_EQ(measured, size);
  ASSERT_TRUE(FileSeek(file, -7, kSeekEnd, &position));
  EXPECT_EQ(position, size - 7);
  char tail[8] = {};
  uint32_t done = 0;
  ASSERT_TRUE(FileRead(file, tail, 7, &done));
  EXPECT_EQ(std::string(tail, done), "tail!!!");
  // Positioned reads: at a 64-bit offset, across the end (short), and wholly past it (nothing).
  const struct { uint64_t offset; const char* expected; } readsAt[] = {
      {size - 5, "il!!!"}, {size - 2, "!!"}, {size, ""}, {size + 100, ""}};
  for (const auto& at : readsAt) {
    char bytes[8] = {};
    // Reaching the end is not a failure: the call still returns true and done tells how much came.
    // At size - 2, five bytes are asked for and done is 2; from size onwards it is 0.
    ASSERT_TRUE(FileReadAt(file, at.offset, bytes, 5, &done)) << at.offset;
    EXPECT_EQ(std::string(bytes, done), at.expected) << at.offset;
  }
  ASSERT_TRUE(FileSeek(file, -3, kSeekEnd));
  // The file is cut at the current position, which the seek has just put 3 bytes before the end.
  ASSERT_TRUE(FileSetEnd(file));
  ASSERT_TRUE(FileGetSize(file, &measured));
  EXPECT_EQ(measured, size - 3);
  FileClose(file);
}

TEST(FileTest, FullDiskIsReportedAsDiskFull) {
  FileHandle full =
      FileOpen(test_support::FullDevicePath().c_str(), kAccessWrite, kShareReadWrite, kOpenExisting, kOpenAnyKind);
  ASSERT_NE(full, nullptr);
  char block[4096] = {};
  // Opening the device works; it is the write that has to fail and carry the disk-full code.
  EXPECT_FALSE(FileWriteAll(full, block, sizeof block));
  EXPECT_EQ(LastErrorCode(), kErrorDiskFull);
  FileClose(full);
}

TEST(FileTest, OpenFileCannotBeDeleted) {
  ScratchFolder folder;
  std::u16string path = folder.File(u"busy.bin");
  ASSERT_TRUE(test_support::WriteBytes(path, "x"));
  FileHandle file = FileOpen(path.c_str(), kAccessReadWrite, kShareNone, kOpenExisting);
  // The test's own handle, which shares nothing, blocks the delete. The same call works once it is
  // closed.
  EXPECT_FALSE(DeleteFileAt(path));
  EXPECT_EQ(LastErrorCode(), kErrorSharingViolation);
  FileClose(file);
  EXPECT_TRUE(DeleteFileAt(path));
  EXPECT_FALSE(PathExists(path));
}

}  // namespace
