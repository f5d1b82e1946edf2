// The batch driver under faults, encrypting and decrypting: a full disk before the header, in
// the data and at the trailer; an output folder that cannot be written or is missing; an output
// path that is a folder; a source that is a folder, that disappears or that shrinks; cancel at
// random moments. Each cell runs a batch of three files whose second meets the fault. In every
// cell: each source is byte for byte what it was (unless the cell changes it itself), no partial
// output remains, the failure is reported with its message, and the outputs of earlier files
// are whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_driver.h"
#include "batch/batch_messages.h"
#include "crypto/encrypt_file.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/random.h"
#include "tests/batch/container_fixture.h"
#include "tests/batch/scripted_front_end.h"
#include "tests/batch/small_disk.h"
#include "tests/job/wait_until.h"
#include "tests/test_support.h"

namespace {

using namespace test_support;
using platform::JoinPath;
using platform::Utf8ToUtf16;

const std::u16string kPassword = u"密码 pw";
constexpr size_t kPage = 4096;
constexpr uint32_t kDiskPages = 32;

std::u16string Number(size_t n) { return Utf8ToUtf16(std::to_string(n)); }

std::string Nonce() {
  uint32_t nonce = 0;
  platform::FillSecureRandom(&nonce, sizeof nonce);
  return std::to_string(nonce);
}

// A folder under /tmp, so that a Unix shell beside the program under test (Wine) can reach its
// files, as another program would, past the job's hold on them.
class UnixFolder {
 public:
  UnixFolder() : m_unix("/tmp/zelvor-faults-" + Nonce()) { platform::CreateFolder(path()); }
  ~UnixFolder() { DeleteTree(path()); }
  std::u16string path() const { return ProgramPathOf(m_unix); }
  std::u16string File(const std::u16string& name) const { return JoinPath(path(), name); }
  std::string Unix(const std::string& name) const { return m_unix + "/" + name; }

 private:
  std::string m_unix;
};

// A tmpfs mounted read-only: an output folder in which nobody, root neither, can create a file.
class ReadOnlyDisk {
 public:
  ReadOnlyDisk() : m_unix("/tmp/zelvor-read-only-" + Nonce()) {
    m_mounted = RunUnixShell("mkdir -p " + m_unix + " && mount -t tmpfs -o ro,size=64k zelvor-test " + m_unix +
                             " 2>/dev/null");
  }
  ~ReadOnlyDisk() { RunUnixShell("umount " + m_unix + " 2>/dev/null; rmdir " + m_unix); }
  bool mounted() const { return m_mounted; }
  std::u16string path() const { return ProgramPathOf(m_unix); }

 private:
  std::string m_unix;
  bool m_mounted = false;
};

std::vector<std::u16string> Listing(const std::u16string& folder) {
  std::vector<std::u16string> names;
  platform::ListFolder(folder, &names);
  std::sort(names.begin(), names.end());
  return names;
}

// The plain bytes a container holds; "<unreadable>" when it does not open with the password.
std::string ContainerContents(const std::u16string& path) {
  CEncryptFile container;
  if (!container.Open(path.c_str()) || !container.CheckPassword(kPassword.c_str()) || !container.BeginData())
    return "<unreadable>";
  std::string plain;
  std::vector<uint8_t> buffer(20480);
  for (uint64_t left = container.m_dataSize + container.m_padCount; left > 0;) {
    uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(left, buffer.size()));
    if (container.ReadData(buffer.data(), chunk) != chunk) return "<unreadable>";
    plain.append(reinterpret_cast<char*>(buffer.data()), chunk);
    left -= chunk;
  }
  plain.resize(container.m_dataSize);
  return plain;
}

void Nap() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// A container of size plain bytes that is a hole but for its last block: large and cheap.
bool MakeSparseContainer(const std::u16string& path, const std::u16string& storedName, uint64_t size) {
  CEncryptFile container;
  if (!container.Create(path.c_str(), storedName.c_str(), platform::kCreateNew)) return false;
  container.SetDataSize(size);
  container.SetPassword(kPassword.c_str(), 16, 16);
  uint8_t last[32] = {'e', 'n', 'd'};
  uint64_t region = size + container.m_padCount;
  return container.BeginData() && platform::FileSeek(container.m_hFile, int64_t(28 + region - 16), platform::kSeekBegin) &&
         container.WriteData(last, 16) && container.WriteTrailer();
}

// The title is set once a file's job is prepared (its files open) and before it starts: the
// moment to change a source under a job that has not read it yet.
class HookedFrontEnd : public CScriptedFrontEnd {
 public:
  std::function<void()> onJobPrepared;
  void SetTitle(const std::u16string& title) override {
    CScriptedFrontEnd::SetTitle(title);
    if (onJobPrepared) onJobPrepared();
  }
};

enum class Fault {
  kDiskFull,
  kReadOnlyFolder,
  kMissingFolder,
  kOutputIsFolder,
  kSourceIsFolder,
  kSourceGoneBeforeTaken,
  kSourceGoneWhileRead,
  kSourceShrinks,
};

struct Cell {
  const char* name;
  bool encrypt;
  Fault fault;
  uint64_t size;        // plain bytes of the second file, the one that meets the fault
  size_t freePages;     // disk full: pages left for the second file's output
  int answer;           // output is a folder: the answer to the overwrite question
  uint64_t cutTo;       // source shrinks: the size it keeps; 0: it ends 8 bytes into a block ahead
};

void PrintTo(const Cell& cell, std::ostream* out) { *out << cell.name; }

// One batch of three files, f0, f1 and f2 (decrypting: containers c0.zlv ... holding them).
class FaultMatrixTest : public ::testing::TestWithParam<Cell> {
 protected:
  void SetUp() override {
    for (size_t i = 0; i < 3; ++i) plain.push_back(IsHuge(i) ? "" : PatternBytes(i == 1 ? cell().size : 1000, i));
    request.password = kPassword;
    request.encrypt = cell().encrypt;
    request.outputFolder = folder.File(u"out");
    ASSERT_TRUE(platform::CreateFolder(request.outputFolder));
    for (size_t i = 0; i < 3; ++i) request.files.push_back(MakeSource(i));
    for (size_t i = 0; i < 3; ++i) before.push_back(IsHuge(i) ? "" : ReadBytes(request.files[i]));
  }

  const Cell& cell() const { return GetParam(); }
  // A source cut while its job is held at a check-point is a hole of a gigabyte, which no job
  // reads whole in the moment between its start and the pause. Its contents are not compared.
  bool IsHuge(size_t i) const { return i == 1 && cell().fault == Fault::kSourceShrinks; }

  std::u16string MakeSource(size_t i) {
    std::u16string name = u"f" + Number(i);
    if (cell().encrypt) {
      std::u16string path = folder.File(name);
      EXPECT_TRUE(IsHuge(i) ? MakeSparseFile(path, cell().size, "end") : WriteBytes(path, plain[i]));
      return path;
    }
    std::u16string path = folder.File(u"c" + Number(i) + u".zlv");
    EXPECT_TRUE(IsHuge(i) ? MakeSparseContainer(path, name, cell().size)
                          : MakeContainer(path, name, plain[i], kPassword.c_str()));
    return path;
  }

  std::u16string OutputName(size_t i, const std::u16string& numbered = u"") const {
    return u"f" + Number(i) + numbered + (cell().encrypt ? u".zlv" : u"");
  }

  // Runs the batch to its end, as the dialog's timer polls it, meeting the cell's fault.
  TickResult Run() {
    if (cell().fault == Fault::kSourceGoneWhileRead) frontEnd.onJobPrepared = [this] { RemoveWhenPrepared(); };
    if (!driver.Begin(&request)) return TickResult::kEnded;
    if (cell().fault == Fault::kSourceGoneBeforeTaken) {
      EXPECT_TRUE(platform::DeleteFileAt(request.files[1]));
    }
    TickResult result = TickResult::kWaiting;
    bool ended = WaitUntil(
        [&] {
          if (driver.IsEnded()) return true;
          result = driver.OnTick();
          if (result == TickResult::kNextFile && frontEnd.titles.size() == 2 && IsHuge(1)) CutWhileHeld();
          Nap();
          return false;
        },
        std::chrono::minutes(2));
    EXPECT_TRUE(ended) << "awaited the end of the batch";
    return result;
  }

  std::string UnixSource(size_t i) const {
    return cell().encrypt ? folder.Unix("f" + std::to_string(i)) : folder.Unix("c" + std::to_string(i) + ".zlv");
  }

  // The second source goes, as another program removes it, once its job has opened it.
  void RemoveWhenPrepared() {
    if (frontEnd.titles.size() == 2) {
      EXPECT_TRUE(RunUnixShell("rm " + UnixSource(1)));
    }
  }

  // Holds the second file's run at a check-point and cuts its source meanwhile. Inside a block:
  // a hundred blocks past what the held job has read of the data region, and 8 bytes more.
  void CutWhileHeld() {
    driver.Pause();
    bool held = driver.job.m_running;
    m_keptSize = cell().cutTo ? cell().cutTo : 28 + driver.job.m_done + 100 * 16 + 8;
    bool cut = held && RunUnixShell("truncate -s " + std::to_string(m_keptSize) + " " + UnixSource(1));
    driver.Continue();
    EXPECT_TRUE(held) << "the second file was read whole before the pause";
    EXPECT_TRUE(cut) << "the source could not be cut";
  }

  uint64_t SourceSize(size_t i) const {
    uint64_t size = 0;
    platform::GetFileSizeAt(request.files[i], &size);
    return size;
  }

  // The output of file i is there and whole.
  void ExpectWholeOutput(size_t i, const std::u16string& name) {
    std::u16string path = JoinPath(request.outputFolder, name);
    std::string contents = cell().encrypt ? ContainerContents(path) : ReadBytes(path);
    EXPECT_TRUE(contents == plain[i]) << "output of f" << i << " is not whole";
  }

  // Sources the cell removed or made folders are passed over; the one it cut keeps its new size.
  void ExpectSourcesUnchanged() {
    for (size_t i = 0; i < 3; ++i) {
      bool gone = cell().fault == Fault::kSourceGoneWhileRead || cell().fault == Fault::kSourceGoneBeforeTaken;
      if ((gone && i == 1) || platform::IsFolder(request.files[i])) continue;
      if (IsHuge(i)) {
        EXPECT_EQ(SourceSize(i), m_keptSize) << "the cut source changed";
      } else {
        EXPECT_TRUE(ReadBytes(request.files[i]) == before[i]) << "source " << i << " changed";
      }
    }
  }

  void DiskFull();
  void OutputFolderUnusable();
  void OutputPathIsAFolder();
  void SourceCannotBeTaken();
  void SourceChangesWhileRead();

  ShownMessage Message(const char16_t* text, const std::u16string& title, MessageButtons buttons = MessageButtons::kOk) {
    return {text, title, buttons};
  }

  UnixFolder folder;
  std::vector<std::string> plain;
  std::vector<std::string> before;
  uint64_t m_keptSize = 0;
  CZelvorArgs request;
  HookedFrontEnd frontEnd;
  CBatchDriver driver{&frontEnd};
};

// A full disk ends the batch: the second file's partial output goes, the first's stays whole,
// the third is not taken. The disk holds a filler that leaves one page for the first output and
// freePages for the second.
void FaultMatrixTest::DiskFull() {
  SmallDisk disk(kDiskPages * kPage / 1024);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root and the right to mount)";
  request.outputFolder = disk.path();
  ASSERT_TRUE(WriteBytes(JoinPath(disk.path(), u"filler"), std::string((kDiskPages - 1 - cell().freePages) * kPage, 'f')));
  EXPECT_EQ(Run(), TickResult::kFailed);
  EXPECT_EQ(frontEnd.messages, (std::vector<ShownMessage>{Message(kDiskFull, kDiskErrorTitle)}));
  EXPECT_EQ(Listing(disk.path()), (std::vector<std::u16string>{OutputName(0), u"filler"}));
  ExpectWholeOutput(0, OutputName(0));
  EXPECT_EQ(frontEnd.titles.size(), 2u) << "the third file is not taken";
  ExpectSourcesUnchanged();
}

// An output folder that cannot be written or does not exist fails each file's job; the batch
// goes on and ends with nothing written.
void FaultMatrixTest::OutputFolderUnusable() {
  std::unique_ptr<ReadOnlyDisk> disk;
  if (cell().fault == Fault::kReadOnlyFolder) {
    disk.reset(new ReadOnlyDisk);
    if (!disk->mounted()) GTEST_SKIP() << "cannot mount a read-only tmpfs here (needs root and the right to mount)";
    request.outputFolder = disk->path();
  } else {
    request.outputFolder = folder.File(u"missing");
  }
  EXPECT_EQ(Run(), TickResult::kEnded);
  std::vector<ShownMessage> expected;
  for (const auto& source : request.files) expected.push_back(Message(kCannotPrepareJob, source));
  EXPECT_EQ(frontEnd.messages, expected);
  EXPECT_TRUE(Listing(request.outputFolder).empty());
  EXPECT_EQ(platform::PathExists(request.outputFolder), cell().fault == Fault::kReadOnlyFolder);
  ExpectSourcesUnchanged();
}

// An output path taken by a folder: Yes cannot delete it (the folder and what it holds stay),
// No gives the output a numbered name. The other files go on.
void FaultMatrixTest::OutputPathIsAFolder() {
  std::u16string taken = JoinPath(request.outputFolder, OutputName(1));
  ASSERT_TRUE(platform::CreateFolder(taken));
  ASSERT_TRUE(WriteBytes(JoinPath(taken, u"kept"), "kept"));
  frontEnd.answers = {cell().answer};
  EXPECT_EQ(Run(), TickResult::kEnded);
  std::vector<ShownMessage> expected = {Message(kOutputExists, taken, MessageButtons::kYesNoCancel)};
  if (cell().answer == kAnswerYes) expected.push_back(Message(kCannotOverwrite, taken));
  EXPECT_EQ(frontEnd.messages, expected);
  std::vector<std::u16string> listing = {OutputName(0), OutputName(1), OutputName(2)};
  if (cell().answer == kAnswerNo) listing.push_back(OutputName(1, u"(1)"));
  std::sort(listing.begin(), listing.end());
  EXPECT_EQ(Listing(request.outputFolder), listing);
  EXPECT_EQ(ReadBytes(JoinPath(taken, u"kept")), "kept");
  ExpectWholeOutput(0, OutputName(0));
  ExpectWholeOutput(2, OutputName(2));
  if (cell().answer == kAnswerNo) ExpectWholeOutput(1, OutputName(1, u"(1)"));
  ExpectSourcesUnchanged();
}

// A source that is a folder, or that is gone by the time it is taken, is reported and passed over.
void FaultMatrixTest::SourceCannotBeTaken() {
  if (cell().fault == Fault::kSourceIsFolder) {
    ASSERT_TRUE(platform::DeleteFileAt(request.files[1]));
    ASSERT_TRUE(platform::CreateFolder(request.files[1]));
  }
  EXPECT_EQ(Run(), TickResult::kEnded);
  EXPECT_EQ(frontEnd.messages, (std::vector<ShownMessage>{Message(kCannotReadSource, request.files[1])}));
  EXPECT_EQ(Listing(request.outputFolder), (std::vector<std::u16string>{OutputName(0), OutputName(2)}));
  ExpectWholeOutput(0, OutputName(0));
  ExpectWholeOutput(2, OutputName(2));
  ExpectSourcesUnchanged();
}

// A source removed under its job is read to its end through the job's open handle: the output is
// whole. One cut short while the job is held ends the batch as a read that came up short.
void FaultMatrixTest::SourceChangesWhileRead() {
  TickResult result = Run();
  if (cell().fault == Fault::kSourceGoneWhileRead) {
    EXPECT_EQ(result, TickResult::kEnded);
    EXPECT_TRUE(frontEnd.messages.empty());
    EXPECT_EQ(Listing(request.outputFolder), (std::vector<std::u16string>{OutputName(0), OutputName(1), OutputName(2)}));
    for (size_t i = 0; i < 3; ++i) ExpectWholeOutput(i, OutputName(i));
    EXPECT_FALSE(platform::PathExists(request.files[1]));
  } else {
    EXPECT_EQ(result, TickResult::kFailed);
    EXPECT_EQ(frontEnd.messages, (std::vector<ShownMessage>{Message(kReadIncomplete, kDiskErrorTitle)}));
    EXPECT_EQ(Listing(request.outputFolder), (std::vector<std::u16string>{OutputName(0)}));
    ExpectWholeOutput(0, OutputName(0));
  }
  ExpectSourcesUnchanged();
}

TEST_P(FaultMatrixTest, Cell) {
  switch (cell().fault) {
    case Fault::kDiskFull: return DiskFull();
    case Fault::kReadOnlyFolder:
    case Fault::kMissingFolder: return OutputFolderUnusable();
    case Fault::kOutputIsFolder: return OutputPathIsAFolder();
    case Fault::kSourceIsFolder:
    case Fault::kSourceGoneBeforeTaken: return SourceCannotBeTaken();
    case Fault::kSourceGoneWhileRead:
    case Fault::kSourceShrinks: return SourceChangesWhileRead();
  }
}

constexpr uint64_t kHuge = uint64_t(1) << 30;

std::vector<Cell> Cells() {
  std::vector<Cell> cells;
  for (bool encrypt : {true, false}) {
    auto add = [&](const char* name, Fault fault, uint64_t size, size_t freePages = 0, int answer = 0, uint64_t cut = 0) {
      cells.push_back({name, encrypt, fault, size, freePages, answer, cut});
    };
    add("DiskFullBeforeTheHeader", Fault::kDiskFull, 5000, 0);
    add("DiskFullInTheData", Fault::kDiskFull, 300000, 2);
    // Encrypting, 65504 plain bytes and the header fill the 16 pages and the trailer does not fit;
    // decrypting, 65546 bytes leave the last of four buffers without room.
    add("DiskFullAtTheEnd", Fault::kDiskFull, encrypt ? 65504 : 65546, 16);
    add("OutputFolderReadOnly", Fault::kReadOnlyFolder, 5000);
    add("OutputFolderMissing", Fault::kMissingFolder, 5000);
    add("OutputPathIsAFolderAnswerYes", Fault::kOutputIsFolder, 5000, 0, kAnswerYes);
    add("OutputPathIsAFolderAnswerNo", Fault::kOutputIsFolder, 5000, 0, kAnswerNo);
    add("SourceIsAFolder", Fault::kSourceIsFolder, 5000);
    add("SourceGoneBeforeItIsTaken", Fault::kSourceGoneBeforeTaken, 5000);
    add("SourceRemovedUnderItsJob", Fault::kSourceGoneWhileRead, 3 << 20);
    add("SourceCutWhileRead", Fault::kSourceShrinks, kHuge, 0, 0, 100);
    // A container cut inside a data block: the read ends in a partial block.
    if (!encrypt) add("ContainerCutInsideABlockWhileRead", Fault::kSourceShrinks, kHuge, 0, 0, 0);
  }
  return cells;
}

std::string CellName(const ::testing::TestParamInfo<Cell>& info) {
  return std::string(info.param.encrypt ? "Encrypt" : "Decrypt") + info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cells, FaultMatrixTest, ::testing::ValuesIn(Cells()), CellName);

// Cancel at random moments, encrypting and decrypting, sometimes while paused: the current
// file's output goes, the outputs of files already collected stay whole, the sources stay.
TEST(FaultMatrixCancelTest, CancelAtRandomMoments) {
  std::mt19937 random(20240601);
  const int rounds = RunningUnderWine() ? 12 : 40;
  for (int round = 0; round < rounds; ++round) {
    bool encrypt = round % 2 == 0;
    SCOPED_TRACE("round " + std::to_string(round));
    UnixFolder folder;
    CZelvorArgs request;
    request.password = kPassword;
    request.encrypt = encrypt;
    request.outputFolder = folder.File(u"out");
    ASSERT_TRUE(platform::CreateFolder(request.outputFolder));
    std::vector<std::string> plain, before;
    for (size_t i = 0; i < 3; ++i) {
      plain.push_back(PatternBytes(150000 + 7 * i, static_cast<uint32_t>(round * 3 + i)));
      std::u16string name = u"f" + Number(i);
      std::u16string source = encrypt ? folder.File(name) : folder.File(u"c" + Number(i) + u".zlv");
      ASSERT_TRUE(encrypt ? WriteBytes(source, plain[i]) : MakeContainer(source, name, plain[i], kPassword.c_str()));
      request.files.push_back(source);
      before.push_back(ReadBytes(source));
    }
    CScriptedFrontEnd frontEnd;
    CBatchDriver driver(&frontEnd);
    ASSERT_EQ(driver.Begin(&request), 1);
    for (int ticks = std::uniform_int_distribution<int>(0, 30)(random); ticks > 0 && !driver.IsEnded(); --ticks) {
      driver.OnTick();
      if (random() % 2) Nap();
    }
    if (random() % 4 == 0) driver.Pause();
    bool endedByItself = driver.IsEnded();
    driver.Cancel();
    size_t collected = endedByItself ? 3 : frontEnd.titles.size() - 1;
    std::vector<std::u16string> expected;
    for (size_t i = 0; i < collected; ++i) expected.push_back(u"f" + Number(i) + (encrypt ? u".zlv" : u""));
    EXPECT_EQ(Listing(request.outputFolder), expected);
    for (size_t i = 0; i < collected; ++i) {
      std::u16string output = JoinPath(request.outputFolder, expected[i]);
      EXPECT_TRUE((encrypt ? ContainerContents(output) : ReadBytes(output)) == plain[i]) << "output " << i;
    }
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(ReadBytes(request.files[i]) == before[i]) << "source " << i;
    EXPECT_TRUE(frontEnd.messages.empty());
  }
}

}  // namespace
