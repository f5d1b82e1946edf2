#pragma once
// A file job in a scratch folder, prepared, keyed and collected the way the batch driver does.
#include <gtest/gtest.h>

#include <string>

#include "job/encrypt_file_process.h"
#include "tests/job/wait_until.h"
#include "tests/test_support.h"

// Compares file contents without printing megabytes: the sizes and the first differing offset.
inline ::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return ::testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                       << " were expected, first difference at offset " << at;
}

class FileJobTest : public ::testing::Test {
 protected:
  static constexpr const char16_t* kPassword = u"口令 pass";

  // Sets the paths, calls Create and keys the container; 1 when the job is ready to start.
  int Prepare(bool encrypt, const std::u16string& source, const std::u16string& destination) {
    job.m_encrypt = encrypt ? 1 : 0;
    job.m_source = source;
    job.m_destination = destination;
    if (!job.Create()) return 0;
    if (encrypt) return job.m_container.SetPassword(kPassword, 16, 16);
    return job.m_container.CheckPassword(kPassword);
  }

  // Waits until the run has ended (done, or failed with a code), then stops the worker and
  // closes the files. True when the file is done.
  bool Collect() {
    bool ended = WaitUntil([&] { return job.m_running == 0 && (job.m_done == job.m_total || job.m_lastError != 0); });
    job.Stop();
    job.CloseFiles();
    return ended && job.m_lastError == 0 && job.m_done == job.m_total;
  }

  bool RunJob(bool encrypt, const std::u16string& source, const std::u16string& destination) {
    if (!Prepare(encrypt, source, destination)) return false;
    job.Start();
    return Collect();
  }

  // Starts a prepared job and holds it at its first check-point.
  void StartPaused() {
    job.Start();
    job.Pause();
    ASSERT_EQ(job.m_running, 1u) << "the run ended before the pause took";
  }

  test_support::ScratchFolder scratch;
  CEncryptFileProcess job{1};
};
