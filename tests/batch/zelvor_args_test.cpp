/*
 * Checks what a fresh argument set holds and how TotalSize adds up the listed files, with real
 * files in a scratch folder. Entries that cannot be counted must add 0 without stopping the sum.
 */
#include "batch/zelvor_args.h"

#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/file_system.h"
#include "tests/test_support.h"

namespace {

using namespace platform;
using test_support::PatternBytes;
using test_support::WriteBytes;

constexpr uint64_t k4GiB = uint64_t(1) << 32;

TEST(ZelvorArgsTest, StartsEmpty) {
  CZelvorArgs args;
  EXPECT_TRUE(args.files.empty());
  EXPECT_TRUE(args.outputFolder.empty() && args.password.empty() && args.sourceFolder.empty());
  EXPECT_EQ(args.encrypt, 0);
  EXPECT_EQ(args.verb, 0);
  EXPECT_EQ(args.TotalSize(), 0u);
}

TEST(ZelvorArgsTest, TotalSizeCountsEveryListedFileThatOpens) {
  test_support::ScratchFolder scratch;
  std::u16string small = scratch.File(u"小.avi"), big = scratch.File(u"big.avi"), held = scratch.File(u"held.avi");
  ASSERT_TRUE(WriteBytes(small, PatternBytes(1000, 1)));
  ASSERT_TRUE(WriteBytes(held, PatternBytes(500, 2)));
  // 5 * 4 GiB + 3 is 21474836483 bytes; a size cut to 32 bits would come out as 3. Being sparse,
  // the file need not fill that space on disk.
  ASSERT_TRUE(test_support::MakeSparseFile(big, 5 * k4GiB + 3, "end"));
  // The holder shares both reading and writing, yet the 500 bytes must stay out of the total until
  // it is closed.
  FileHandle holder = FileOpen(held.c_str(), kAccessRead, kShareReadWrite, kOpenExisting);
  ASSERT_NE(holder, nullptr);

  CZelvorArgs args;
  args.files = {small, big, scratch.File(u"missing.avi"), held, small, scratch.path()};
  EXPECT_EQ(args.TotalSize(), 1000 + (5 * k4GiB + 3) + 1000)
      << "a file listed twice counts twice; missing, held-open files and folders count 0";
  FileClose(holder);
  EXPECT_EQ(args.TotalSize(), 1000 + (5 * k4GiB + 3) + 500 + 1000) << "every file is closed again after counting";
}

// The total must be 40 and not 340: the read-only file adds nothing, and the file listed after it
// is still counted.
TEST(ZelvorArgsTest, TotalSizeCountsAReadOnlyFileAsZero) {
  if (test_support::RunningUnderWine()) GTEST_SKIP() << "Wine running as root ignores the read-only attribute";
  test_support::ScratchFolder scratch;
  std::u16string locked = scratch.File(u"locked.avi"), open = scratch.File(u"open.avi");
  ASSERT_TRUE(WriteBytes(locked, PatternBytes(300, 3)));
  ASSERT_TRUE(WriteBytes(open, PatternBytes(40, 4)));
  ASSERT_EQ(SetReadOnly(locked, true), 1);
  CZelvorArgs args;
  args.files = {locked, open};
  EXPECT_EQ(args.TotalSize(), 40u);
}

}  // namespace
