#include "job/encrypt_file_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "job/large_file.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "tests/job/file_job_fixture.h"

namespace {

using namespace platform;
using test_support::PatternBytes;
using test_support::ReadBytes;
using test_support::WriteBytes;

constexpr uint64_t k4GiB = uint64_t(1) << 32;

uint64_t SizeOf(const std::u16string& path) {
  uint64_t size = 0;
  GetFileSizeAt(path, &size);
  return size;
}

// The container's plain data read back with the container reader alone, without the job.
std::string ReadContainerData(const std::u16string& path, const char16_t* password, std::u16string* name) {
  CEncryptFile container;
  if (!container.Open(path.c_str()) || !container.CheckPassword(password) || !container.BeginData()) return "?";
  *name = container.m_name;
  std::string data(container.m_dataSize + container.m_padCount, '\0');
  for (size_t at = 0; at < data.size(); at += 16)
    if (container.ReadData(reinterpret_cast<uint8_t*>(&data[at]), 16) != 16) return "?";
  data.resize(container.m_dataSize);
  return data;
}

TEST_F(FileJobTest, RoundTripsAtTheEdgesOfBlockAndBuffer) {
  struct Case {
    size_t size;
    uint64_t total;
  };
  for (Case c : {Case{0, 0}, Case{1, 16}, Case{16, 16}, Case{20479, 20480}, Case{20480, 20480}, Case{20481, 20496},
                 Case{3 * 20480 + 5, 3 * 20480 + 16}}) {
    SCOPED_TRACE(c.size);
    std::string plain = PatternBytes(c.size, static_cast<uint32_t>(c.size));
    std::u16string source = scratch.File(u"clip.avi"), container = scratch.File(u"clip.avi.zlv"),
                   output = scratch.File(u"back.avi");
    ASSERT_TRUE(WriteBytes(source, plain));

    ASSERT_EQ(Prepare(true, source, container), 1);
    EXPECT_EQ(job.m_total, c.total);
    job.Start();
    ASSERT_TRUE(Collect());
    EXPECT_EQ(job.m_done, c.total);
    EXPECT_EQ(SizeOf(container), c.total + 28 + 8 + 16) << "header, data region, name, check value";
    std::u16string storedName;
    EXPECT_TRUE(SameBytes(ReadContainerData(container, kPassword, &storedName), plain));
    EXPECT_EQ(storedName, u"clip.avi");

    ASSERT_EQ(Prepare(false, container, output), 1);
    EXPECT_EQ(job.m_total, c.total);
    job.Start();
    ASSERT_TRUE(Collect());
    EXPECT_EQ(job.m_done, c.total) << "the whole data region is written, filler included, then cut";
    EXPECT_TRUE(SameBytes(ReadBytes(output), plain));

    for (const auto& path : {source, container, output}) DeleteFileAt(path);
  }
}

TEST_F(FileJobTest, CreateFailsWithBothFilesClosed) {
  std::u16string plain = scratch.File(u"a.avi"), container = scratch.File(u"a.avi.zlv"),
                 other = scratch.File(u"other.zlv"), junk = scratch.File(u"junk.zlv");
  ASSERT_TRUE(WriteBytes(plain, PatternBytes(100, 1)));
  ASSERT_TRUE(RunJob(true, plain, container));
  ASSERT_TRUE(WriteBytes(junk, PatternBytes(100, 2)));
  std::string containerBytes = ReadBytes(container), plainBytes = ReadBytes(plain);
  struct Case {
    const char* what;
    bool encrypt;
    std::u16string source, destination;
    uint32_t error;
  };
  for (const Case& c : {Case{"encrypt to an existing container", true, plain, container, kErrorFileExists},
                        Case{"decrypt to an existing file", false, container, plain, kErrorFileExists},
                        Case{"encrypt a missing file", true, scratch.File(u"gone.avi"), other, kErrorFileNotFound},
                        Case{"decrypt a file that is no container", false, junk, other, kErrorInvalidData}}) {
    SCOPED_TRACE(c.what);
    job.m_encrypt = c.encrypt;
    job.m_source = c.source;
    job.m_destination = c.destination;
    EXPECT_EQ(job.Create(), 0);
    EXPECT_EQ(LastErrorCode(), c.error);
    EXPECT_EQ(job.m_hThread, nullptr);
    EXPECT_EQ(job.m_plainFile.m_hFile, nullptr);
    EXPECT_EQ(job.m_container.m_hFile, nullptr);
    CLargeFile again;  // opens only when nobody holds the file any more
    if (PathExists(c.source)) {
      EXPECT_EQ(again.Open(c.source.c_str(), kOpenExisting), 1);
    }
  }
  EXPECT_TRUE(SameBytes(ReadBytes(container), containerBytes));
  EXPECT_TRUE(SameBytes(ReadBytes(plain), plainBytes));
  EXPECT_FALSE(PathExists(other));
}

// Containers written by others may use 24-byte blocks: the job reads whole blocks only
// (20472 bytes a buffer), across more than one buffer.
TEST_F(FileJobTest, DecryptsAContainerWith24ByteBlocks) {
  const size_t size = 24 * 1000 + 20;  // filler 4, data region 24024: two buffers
  std::string plain = PatternBytes(size, 24);
  std::u16string container = scratch.File(u"wide.zlv"), output = scratch.File(u"wide.bin");
  CEncryptFile writer;
  ASSERT_EQ(writer.Create(container.c_str(), u"wide.bin", kCreateNew), 1);
  writer.SetPassword(kPassword, 16, 24);
  writer.SetDataSize(size);
  ASSERT_EQ(writer.m_padCount, 4);
  ASSERT_EQ(writer.BeginData(), 1);
  std::string buffer = plain + std::string(32, '\0');
  for (size_t at = 0; at < size; at += 24 * 100) {
    uint32_t count = static_cast<uint32_t>(std::min<size_t>(24 * 100, size - at));
    ASSERT_NE(writer.WriteData(reinterpret_cast<uint8_t*>(&buffer[at]), count), 0u);
  }
  ASSERT_EQ(writer.WriteTrailer(), 1);
  writer.Close();

  ASSERT_EQ(Prepare(false, container, output), 1);
  EXPECT_EQ(job.m_total, size + 4);
  job.Start();
  ASSERT_TRUE(Collect());
  EXPECT_TRUE(SameBytes(ReadBytes(output), plain));
}

class FileJobRunTest : public FileJobTest, public ::testing::WithParamInterface<bool> {
 protected:
  // Encrypting: a plain file to a new container. Decrypting: a container made from it to a
  // new plain file. Returns the plain bytes.
  // Large enough that the pause posted right after Start reaches the worker long before the run
  // could end, even with the processor's AES instructions on a busy machine.
  static constexpr size_t kLargeEnoughToPause = 64 << 20;

  std::string PrepareLarge(size_t size) {
    std::string plain = PatternBytes(size, 7);
    source = scratch.File(u"large.bin");
    destination = scratch.File(u"large.bin.zlv");
    EXPECT_TRUE(WriteBytes(source, plain));
    if (!GetParam()) {
      EXPECT_TRUE(RunJob(true, source, destination));
      DeleteFileAt(source);
      std::swap(source, destination);
    }
    EXPECT_EQ(Prepare(GetParam(), source, destination), 1);
    return plain;
  }

  // The plain bytes the finished destination holds.
  std::string ResultBytes() {
    if (!GetParam()) return ReadBytes(destination);
    std::u16string name;
    return ReadContainerData(destination, kPassword, &name);
  }

  std::u16string source, destination;
};

INSTANTIATE_TEST_SUITE_P(BothWays, FileJobRunTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Encrypt" : "Decrypt");
                         });

TEST_P(FileJobRunTest, PauseHoldsTheRunAndStartContinuesIt) {
  std::string plain = PrepareLarge(kLargeEnoughToPause);
  StartPaused();
  uint64_t done = job.m_done;
  EXPECT_LT(done, job.m_total);
  Settle();
  EXPECT_EQ(job.m_done, done);
  EXPECT_EQ(job.m_running, 1u);
  job.Start();
  ASSERT_TRUE(Collect());
  EXPECT_TRUE(SameBytes(ResultBytes(), plain));
}

// A continue can reach the worker just after the run ended by itself, when it is idle again.
TEST_P(FileJobRunTest, StartAfterTheRunEndedTouchesNothing) {
  std::string plain = PrepareLarge(100000);
  job.Start();
  ASSERT_TRUE(WaitUntil([&] { return job.m_running == 0 && job.m_done == job.m_total; }));
  job.Pause();
  job.Start();
  Settle();
  EXPECT_EQ(job.m_running, 0u);
  EXPECT_EQ(job.m_done, job.m_total);
  EXPECT_EQ(job.m_lastError, 0u);
  job.Stop();
  job.CloseFiles();
  EXPECT_TRUE(SameBytes(ResultBytes(), plain));
}

TEST_P(FileJobRunTest, StopEndsTheRunAndLeavesTheDestinationIncomplete) {
  PrepareLarge(kLargeEnoughToPause);
  uint64_t total = job.m_total;
  job.Start();
  job.Stop();
  EXPECT_EQ(job.m_running, 0u) << "Stop returns after the run has ended";
  EXPECT_EQ(job.m_hThread, nullptr);
  EXPECT_LT(job.m_done, total);
  EXPECT_EQ(job.m_lastError, kErrorCancelled);
  job.CloseFiles();
  uint64_t complete = GetParam() ? total + 28 + 9 + 16 : total;
  EXPECT_LT(SizeOf(destination), complete);
  EXPECT_EQ(DeleteFileAt(destination), 1);
}

// Nobody else can change a source held without sharing, but the job must not trust its size:
// the test changes it through the job's own handle while the run is paused.
TEST_P(FileJobRunTest, SourceThatChangesSizeDuringTheRun) {
  struct Case {
    const char* what;
    int64_t change;  // from the read position; kGrow: grow the file instead
    uint32_t encryptError, decryptError;
  };
  constexpr int64_t kGrow = -1;
  for (Case c : {Case{"cut at the read position", 0, kErrorHandleEof, kErrorHandleEof},
                 Case{"cut inside the next block", 100, kErrorHandleEof, kErrorInvalidData},
                 Case{"grown by 5000 bytes", kGrow, 0, 0}}) {
    SCOPED_TRACE(c.what);
    std::string plain = PrepareLarge(kLargeEnoughToPause);
    StartPaused();
    FileHandle file = GetParam() ? job.m_plainFile.m_hFile : job.m_container.m_hFile;
    uint64_t position = 0, size = 0;
    ASSERT_TRUE(FileSeek(file, 0, kSeekCurrent, &position) && FileGetSize(file, &size));
    int64_t end = c.change == kGrow ? static_cast<int64_t>(size) + 5000 : static_cast<int64_t>(position) + c.change;
    ASSERT_TRUE(FileSeek(file, end, kSeekBegin) && FileSetEnd(file) && FileSeek(file, position, kSeekBegin));
    job.Start();
    bool done = Collect();
    uint32_t expected = GetParam() ? c.encryptError : c.decryptError;
    EXPECT_EQ(job.m_lastError, expected);
    if (expected == 0) {
      EXPECT_TRUE(done);
      EXPECT_TRUE(SameBytes(ResultBytes(), plain)) << "the container holds the bytes the source had at Create";
    }
    DeleteFileAt(source);
    DeleteFileAt(destination);
  }
}

// Runs a few buffers of a prepared job, then stops it: the counters past 4 GiB matter here, and
// a whole run through 4 GiB would take minutes.
void RunAFewBuffersAndStop(CEncryptFileProcess& job) {
  job.Start();
  EXPECT_TRUE(WaitUntil([&] { return job.m_done >= 3 * 20480; }));
  job.Stop();
  EXPECT_EQ(job.m_done % 20480, 0u);
  EXPECT_LT(job.m_done, job.m_total);
}

TEST_F(FileJobTest, FileAbove4GiBIsCountedIn64Bits) {
  std::u16string plain = scratch.File(u"big.bin"), container = scratch.File(u"big.bin.zlv");
  ASSERT_TRUE(test_support::MakeSparseFile(plain, k4GiB + 17, "tail"));
  ASSERT_EQ(Prepare(true, plain, container), 1);
  EXPECT_EQ(job.m_total, k4GiB + 32);
  EXPECT_EQ(job.m_container.m_padCount, 15);
  RunAFewBuffersAndStop(job);
  job.CloseFiles();
  DeleteFileAt(container);

  // A container whose data region reaches beyond 4 GiB, its data left sparse.
  CEncryptFile writer;
  ASSERT_EQ(writer.Create(container.c_str(), u"big.bin", kCreateNew), 1);
  writer.SetDataSize(k4GiB + 17);
  writer.SetPassword(kPassword, 16, 16);
  ASSERT_EQ(writer.BeginData(), 1);
  ASSERT_TRUE(FileSeek(writer.m_hFile, 28 + k4GiB + 32, kSeekBegin) && writer.WriteTrailer());
  writer.Close();
  std::u16string output = scratch.File(u"big-back.bin");
  ASSERT_EQ(Prepare(false, container, output), 1);
  EXPECT_EQ(job.m_total, k4GiB + 32);
  RunAFewBuffersAndStop(job);
  job.CloseFiles();
  EXPECT_EQ(SizeOf(output), job.m_done.load()) << "a stopped decryption keeps what it wrote";
}

}  // namespace
