/*
 * Runs one encryption and one decryption into a disk too small for the result, with the source in
 * the scratch folder. The container that feeds the decryption is first made in the scratch folder,
 * where the run must succeed.
 */
#include <gtest/gtest.h>

#include "job/encrypt_file_process.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "tests/batch/small_disk.h"
#include "tests/job/file_job_fixture.h"

namespace {

using namespace platform;

// A disk of 1 MiB fills up in the middle of a 3 MiB file, in either direction.
TEST_F(FileJobTest, DiskFullInTheMiddleOfAFileIsReportedAsDiskFull) {
  test_support::SmallDisk disk(1024);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root and the right to mount)";
  std::string plain = test_support::PatternBytes(3 << 20, 9);
  std::u16string source = scratch.File(u"movie.mkv"), container = scratch.File(u"movie.mkv.zlv");
  ASSERT_TRUE(test_support::WriteBytes(source, plain));
  ASSERT_TRUE(RunJob(true, source, container));

  struct Case {
    const char* what;
    bool encrypt;
    std::u16string source, destination;
  };
  for (const Case& c : {Case{"encrypt", true, source, JoinPath(disk.path(), u"movie.mkv.zlv")},
                        Case{"decrypt", false, container, JoinPath(disk.path(), u"movie.mkv")}}) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(RunJob(c.encrypt, c.source, c.destination));
    EXPECT_EQ(job.m_lastError, kErrorDiskFull);
    EXPECT_EQ(job.m_running, 0u);
    // At least one buffer was counted before a write failed, so the error came from the run
    // itself.
    EXPECT_GT(job.m_done, 0u);
    EXPECT_LT(job.m_done, job.m_total);
    // This also frees the space again: the second case needs room for its first buffers.
    EXPECT_EQ(DeleteFileAt(c.destination), 1);
  }
}

}  // namespace
