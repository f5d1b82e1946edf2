#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_driver.h"
#include "batch/batch_messages.h"
#include "batch/output_names.h"
#include "crypto/encrypt_file.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "tests/batch/container_fixture.h"
#include "tests/batch/scripted_front_end.h"
#include "tests/batch/small_disk.h"
#include "tests/job/wait_until.h"
#include "tests/test_support.h"

namespace {

using namespace test_support;
using platform::JoinPath;

const std::u16string kBatchPassword = u"批量 password";

// The plain bytes a container holds; "<unreadable>" when it does not open with the password.
std::string ContainerContents(const std::u16string& path, const std::u16string& password) {
  CEncryptFile container;
  if (!container.Open(path.c_str()) || !container.CheckPassword(password.c_str()) || !container.BeginData())
    return "<unreadable>";
  std::vector<uint8_t> buffer(container.m_dataSize + container.m_padCount);
  if (!buffer.empty() && container.ReadData(buffer.data(), uint32_t(buffer.size())) != buffer.size())
    return "<unreadable>";
  return std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(container.m_dataSize));
}

uint64_t SizeOf(const std::u16string& path) {
  uint64_t size = 0;
  platform::GetFileSizeAt(path, &size);
  return size;
}

std::vector<std::u16string> Listing(const std::u16string& folder) {
  std::vector<std::u16string> names;
  platform::ListFolder(folder, &names);
  std::sort(names.begin(), names.end());
  return names;
}

void Nap() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// A batch of these tests ends within seconds; the bound only turns a hang into a failure.
constexpr std::chrono::minutes kBatchLimit{2};

// Polls the driver as the progress dialog's timer does, until the batch is over.
void TickToEnd(CBatchDriver& batch, bool pollWithoutBreak = false) {
  bool ended = WaitUntil(
      [&] {
        if (batch.IsEnded()) return true;
        batch.OnTick();
        if (!pollWithoutBreak) Nap();
        return false;
      },
      kBatchLimit);
  EXPECT_TRUE(ended) << "awaited the end of the batch";
}

class BatchDriverTest : public ::testing::Test {
 protected:
  BatchDriverTest() {
    request.password = kBatchPassword;
    request.encrypt = 1;
    request.outputFolder = Folder(u"out");
  }

  std::u16string Folder(const std::u16string& name) {
    std::u16string path = scratch.File(name);
    platform::CreateFolder(path);
    return path;
  }
  std::u16string Plain(const std::u16string& path, size_t size, uint32_t seed) {
    EXPECT_TRUE(WriteBytes(path, PatternBytes(size, seed)));
    return path;
  }
  std::u16string Out(const std::u16string& name) const { return JoinPath(request.outputFolder, name); }

  void Run(bool pollWithoutBreak = false) {
    if (driver.Begin(&request)) TickToEnd(driver, pollWithoutBreak);
  }
  // Waits, without ticking, until the current job's run has ended by itself.
  void AwaitRunEnded() {
    EXPECT_TRUE(WaitUntil(
        [&] {
          return !driver.job.m_running && (driver.job.m_done == driver.job.m_total || driver.job.m_lastError != 0);
        },
        kBatchLimit))
        << "awaited the end of the current file's run";
  }

  ScratchFolder scratch;
  CZelvorArgs request;
  CScriptedFrontEnd frontEnd;
  CBatchDriver driver{&frontEnd};
};

TEST_F(BatchDriverTest, NoFilesEndsAtOnce) {
  EXPECT_EQ(driver.Begin(&request), 0);
  EXPECT_TRUE(driver.IsEnded());
  EXPECT_EQ(frontEnd.ends, 1);
  EXPECT_TRUE(frontEnd.messages.empty());
  EXPECT_TRUE(frontEnd.titles.empty());
}

// Encrypts a.avi twice (from two folders) and b.avi over an old output, then decrypts all three
// back into one folder: the names collide again there, also for a name without a dot.
TEST_F(BatchDriverTest, CollidingNamesAndTheRoundTrip) {
  std::u16string first = Plain(JoinPath(Folder(u"x"), u"a.avi"), 30000, 1);
  std::u16string second = Plain(JoinPath(Folder(u"y"), u"a.avi"), 100, 2);
  std::u16string third = Plain(scratch.File(u"movie"), 0, 3);
  ASSERT_TRUE(WriteBytes(Out(u"movie.zlv"), "old"));
  request.files = {first, second, third};
  frontEnd.answers = {kAnswerNo, kAnswerYes};
  Run();
  std::vector<ShownMessage> expected = {
      {kOutputExists, Out(u"a.avi.zlv"), MessageButtons::kYesNoCancel},
      {kOutputExists, Out(u"movie.zlv"), MessageButtons::kYesNoCancel},
  };
  EXPECT_EQ(frontEnd.messages, expected);
  EXPECT_EQ(frontEnd.titles, (std::vector<std::u16string>{u"正在加密 a.avi", u"正在加密 a.avi", u"正在加密 movie"}));
  EXPECT_EQ(frontEnd.ends, 1);
  EXPECT_EQ(ContainerContents(Out(u"a.avi.zlv"), kBatchPassword), ReadBytes(first));
  EXPECT_EQ(ContainerContents(Out(u"a.avi(1).zlv"), kBatchPassword), ReadBytes(second));
  EXPECT_EQ(ContainerContents(Out(u"movie.zlv"), kBatchPassword), "");
  EXPECT_EQ(driver.doneBefore, 30100u);
  EXPECT_EQ(frontEnd.lastProgress.totalPercent, 100);

  CScriptedFrontEnd decryptFrontEnd;
  CBatchDriver decryptDriver(&decryptFrontEnd);
  CZelvorArgs back;
  back.password = kBatchPassword;
  back.outputFolder = Folder(u"back");
  back.files = {Out(u"a.avi.zlv"), Out(u"a.avi(1).zlv"), Out(u"movie.zlv"), Out(u"movie.zlv")};
  decryptFrontEnd.answers = {kAnswerNo, kAnswerNo};
  ASSERT_EQ(decryptDriver.Begin(&back), 1);
  TickToEnd(decryptDriver);
  EXPECT_EQ(decryptFrontEnd.messages.size(), 2u);
  EXPECT_EQ(decryptFrontEnd.titles.back(), u"正在解密 movie.zlv");
  EXPECT_EQ(Listing(back.outputFolder), (std::vector<std::u16string>{u"a(1).avi", u"a.avi", u"movie", u"movie(1)"}));
  EXPECT_EQ(ReadBytes(JoinPath(back.outputFolder, u"a.avi")), ReadBytes(first));
  EXPECT_EQ(ReadBytes(JoinPath(back.outputFolder, u"a(1).avi")), ReadBytes(second));
  EXPECT_EQ(SizeOf(JoinPath(back.outputFolder, u"movie(1)")), 0u);
}

// A file that cannot be taken is reported once and passed over; its size is never counted.
TEST_F(BatchDriverTest, FilesThatCannotBeTaken) {
  struct Case {
    const char* what;
    int encrypt;
    bool readOnly;
    const char16_t* message;
  } cases[] = {
      {"plain file to decrypt", 0, false, kCannotPrepareJob},
      {"missing file to decrypt", 0, false, kCannotReadSource},
      {"read-only container", 0, true, kCannotReadSource},
      {"missing file to encrypt", 1, false, kCannotReadSource},
      {"read-only file to encrypt", 1, true, kCannotReadSource},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.readOnly && RunningUnderWine()) {
      std::printf("not run: %s (the read-only attribute does not stop root under Wine)\n", c.what);
      continue;
    }
    std::u16string folder = Folder(u"case" + platform::Utf8ToUtf16(std::to_string(index++)));
    std::u16string bad = JoinPath(folder, u"bad.zlv"), good = JoinPath(folder, u"good.zlv");
    if (c.encrypt) {
      Plain(good, 5000, 4);
    } else {
      ASSERT_TRUE(MakeContainer(good, u"good.avi", PatternBytes(5000, 4), kBatchPassword.c_str()));
    }
    if (c.readOnly && c.encrypt) Plain(bad, 700, 5);
    if (c.readOnly && !c.encrypt) {
      ASSERT_TRUE(MakeContainer(bad, u"bad.avi", "x", kBatchPassword.c_str()));
    }
    if (c.message == kCannotPrepareJob) Plain(bad, 700, 5);
    if (c.readOnly) {
      ASSERT_TRUE(platform::SetReadOnly(bad, true));
    }

    CZelvorArgs args = request;
    args.encrypt = c.encrypt;
    args.outputFolder = Folder(u"out" + platform::Utf8ToUtf16(std::to_string(index)));
    args.files = {bad, good};
    CScriptedFrontEnd front;
    CBatchDriver batch(&front);
    if (batch.Begin(&args)) TickToEnd(batch);
    EXPECT_EQ(front.messages, (std::vector<ShownMessage>{{c.message, bad, MessageButtons::kOk}}));
    EXPECT_TRUE(front.passwordPrompts.empty());
    EXPECT_EQ(Listing(args.outputFolder).size(), 1u);
    EXPECT_EQ(batch.doneBefore, SizeOf(good));
    // The plain file counts in the batch total but never finishes: the total ends below 100.
    EXPECT_EQ(front.lastProgress.totalPercent < 100, c.message == kCannotPrepareJob);
    platform::SetReadOnly(bad, false);
  }
}

// The batch password is tried first for every container; a password typed for one container
// serves that container only. A wrong password is asked again. A skipped container counts as
// done, so the total still reaches 100.
TEST_F(BatchDriverTest, ContainerPasswords) {
  request.encrypt = 0;
  struct Source {
    const char16_t* name;
    const char16_t* password;
  } sources[] = {{u"c1.zlv", kBatchPassword.c_str()}, {u"c2.zlv", u"x"}, {u"c3.zlv", u"own"}, {u"c4.zlv", u"own"}};
  uint64_t allSizes = 0;
  for (const auto& source : sources) {
    std::u16string path = scratch.File(source.name);
    ASSERT_TRUE(MakeContainer(path, std::u16string(source.name) + u".avi", PatternBytes(3000, 7), source.password));
    request.files.push_back(path);
    allSizes += SizeOf(path);
  }
  frontEnd.passwordAnswers = {
      {kAnswerSkip, u""}, {kAnswerOk, u"wrong"}, {kAnswerOk, u"own"}, {kAnswerOk, u"own"}};
  Run();
  EXPECT_EQ(frontEnd.passwordPrompts, (std::vector<std::u16string>{u"c2.zlv", u"c3.zlv", u"c3.zlv", u"c4.zlv"}));
  EXPECT_TRUE(frontEnd.messages.empty());
  EXPECT_EQ(Listing(request.outputFolder),
            (std::vector<std::u16string>{u"c1.zlv.avi", u"c3.zlv.avi", u"c4.zlv.avi"}));
  for (const char16_t* name : {u"c1.zlv.avi", u"c3.zlv.avi", u"c4.zlv.avi"})
    EXPECT_EQ(ReadBytes(Out(name)), PatternBytes(3000, 7));
  EXPECT_EQ(driver.doneBefore, allSizes);
  EXPECT_EQ(frontEnd.lastProgress.totalPercent, 100);
}

// Cancel in a question about the first file ends the batch before anything is written.
TEST_F(BatchDriverTest, CancelInTheFirstQuestionEndsTheBatch) {
  for (int encrypt : {1, 0}) {
    SCOPED_TRACE(encrypt ? "overwrite question" : "password prompt");
    CZelvorArgs args = request;
    args.encrypt = encrypt;
    args.outputFolder = Folder(encrypt ? u"out-e" : u"out-d");
    std::u16string a = scratch.File(encrypt ? u"a.avi" : u"a.zlv");
    std::u16string b = scratch.File(encrypt ? u"b.avi" : u"b.zlv");
    if (encrypt) {
      Plain(a, 100, 1);
      Plain(b, 100, 2);
      ASSERT_TRUE(WriteBytes(JoinPath(args.outputFolder, u"a.avi.zlv"), "old"));
    } else {
      ASSERT_TRUE(MakeContainer(a, u"a.avi", "a", u"other"));
      ASSERT_TRUE(MakeContainer(b, u"b.avi", "b", kBatchPassword.c_str()));
    }
    args.files = {a, b};
    CScriptedFrontEnd front;
    front.answers = {kAnswerCancel};
    front.passwordAnswers = {{kAnswerCancel, u""}};
    CBatchDriver batch(&front);
    EXPECT_EQ(batch.Begin(&args), 0);
    EXPECT_EQ(front.ends, 1);
    EXPECT_TRUE(front.titles.empty());
    EXPECT_EQ(front.messages.size(), encrypt ? 1u : 0u);
    EXPECT_EQ(front.passwordPrompts.size(), encrypt ? 0u : 1u);
    EXPECT_EQ(Listing(args.outputFolder).size(), encrypt ? 1u : 0u);
    if (encrypt) {
      EXPECT_EQ(ReadBytes(JoinPath(args.outputFolder, u"a.avi.zlv")), "old");
    }
  }
}

// A container named like the file it holds, decrypted into its own folder, however that folder
// is written, keeps the source and gets a new name without the overwrite question.
TEST_F(BatchDriverTest, OutputNamingTheSourceNeverReplacesIt) {
  std::u16string home = Folder(u"home");
  Folder(u"home" + std::u16string(1, platform::kPathSeparator) + u"sub");
  std::u16string source = JoinPath(home, u"movie.zlv");
  ASSERT_TRUE(MakeContainer(source, u"movie.zlv", PatternBytes(5000, 9), kBatchPassword.c_str()));
  std::string sourceBytes = ReadBytes(source);
  const std::u16string sep(1, platform::kPathSeparator);
  std::vector<std::u16string> folders = {home, home + sep + u".", home + sep + u"sub" + sep + u".."};
#ifdef _WIN32
  std::u16string upper = home;
  for (auto& c : upper) c = (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
  folders.push_back(upper);
#endif
  for (size_t i = 0; i < folders.size(); ++i) {
    SCOPED_TRACE(platform::Utf16ToUtf8(folders[i]));
    CZelvorArgs args = request;
    args.encrypt = 0;
    args.outputFolder = folders[i];
    args.files = {source};
    CScriptedFrontEnd front;
    CBatchDriver batch(&front);
    ASSERT_EQ(batch.Begin(&args), 1);
    TickToEnd(batch);
    EXPECT_TRUE(front.messages.empty());
    EXPECT_EQ(ReadBytes(source), sourceBytes);
    std::string number = std::to_string(i + 1);
    EXPECT_EQ(ReadBytes(JoinPath(home, u"movie(" + platform::Utf8ToUtf16(number) + u").zlv")),
              PatternBytes(5000, 9));
  }
}

// The stored name comes from the container: whatever it says, the output lands in the folder.
TEST_F(BatchDriverTest, StoredNamesStayInTheOutputFolder) {
  request.encrypt = 0;
  request.outputFolder = Folder(u"deep");
  request.outputFolder = Folder(u"deep" + std::u16string(1, platform::kPathSeparator) + u"out");
  const char16_t* stored[] = {u"../escape1.txt", u"..\\escape2.txt", u"C:\\escape3.txt", u"CON", u".."};
  int index = 0;
  for (const char16_t* name : stored) {
    std::u16string path = scratch.File(u"c" + platform::Utf8ToUtf16(std::to_string(index++)) + u".zlv");
    ASSERT_TRUE(MakeContainer(path, name, "data", kBatchPassword.c_str()));
    request.files.push_back(path);
  }
  Run();
  EXPECT_TRUE(frontEnd.messages.empty());
  EXPECT_EQ(Listing(request.outputFolder),
            (std::vector<std::u16string>{u"c3", u"c4", u"escape1.txt", u"escape2.txt", u"escape3.txt"}));
  EXPECT_EQ(Listing(scratch.File(u"deep")), (std::vector<std::u16string>{u"out"}));
}

// A stored name that is the 8.3 short alias of another file in the output folder never leads to
// that file being overwritten, even when every question is answered Yes: the output takes a
// numbered name. The file's own long name still meets the ordinary question.
TEST_F(BatchDriverTest, AShortAliasNeverReachesAnotherFile) {
  std::u16string longName = u"Program Files Long Name.avi";
  ASSERT_TRUE(WriteBytes(Out(longName), "keep"));
  std::u16string alias = ShortAliasName(Out(longName));
  if (alias.empty()) GTEST_SKIP() << "this system makes no 8.3 short aliases (OutputNamesTest has the decision)";
  std::u16string lowerAlias = alias;
  for (auto& c : lowerAlias) c = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
  struct Case {
    std::u16string storedName, output;
    bool asked;
  } cases[] = {
      {alias, NumberedName(alias, 1), false},
      {lowerAlias, NumberedName(lowerAlias, 2), false},
      {longName, longName, true},
  };
  request.encrypt = 0;
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.storedName));
    // Appended in steps: GCC 12 at -O3 warns of an overlap (-Wrestrict) in u"c" + ... + u".zlv".
    std::u16string name = platform::Utf8ToUtf16("c" + std::to_string(index++));
    name += u".zlv";
    std::u16string container = scratch.File(name);
    ASSERT_TRUE(MakeContainer(container, c.storedName, "new", kBatchPassword.c_str()));
    CZelvorArgs args = request;
    args.files = {container};
    CScriptedFrontEnd front;
    front.answers = {kAnswerYes};
    CBatchDriver batch(&front);
    ASSERT_EQ(batch.Begin(&args), 1);
    TickToEnd(batch);
    EXPECT_EQ(front.messages.size(), c.asked ? 1u : 0u);
    EXPECT_EQ(ReadBytes(Out(c.output)), "new");
    EXPECT_EQ(ReadBytes(Out(longName)), c.asked ? "new" : "keep");
  }
}

// A full disk in the second of three files: its partial output goes, the third is not taken,
// the first stays. A failure at the container's trailer, after the last data byte, is a failure
// too and not a finished file.
TEST_F(BatchDriverTest, FullDiskEndsTheBatch) {
  struct Case {
    const char* what;
    std::vector<size_t> sizes;
    std::vector<std::u16string> titles;
    std::vector<std::u16string> left;
  } cases[] = {
      {"second of three", {8000, 300000, 8000}, {u"正在加密 f0", u"正在加密 f1"}, {u"f0.zlv"}},
      {"at the trailer", {65504}, {u"正在加密 f0"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SmallDisk disk(64);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root and the right to mount)";
    CZelvorArgs args = request;
    args.outputFolder = disk.path();
    args.files.clear();
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      args.files.push_back(Plain(scratch.File(u"f" + platform::Utf8ToUtf16(std::to_string(i))), c.sizes[i], 11));
    }
    CScriptedFrontEnd front;
    CBatchDriver batch(&front);
    ASSERT_EQ(batch.Begin(&args), 1);
    TickToEnd(batch);
    EXPECT_EQ(front.messages, (std::vector<ShownMessage>{{kDiskFull, kDiskErrorTitle, MessageButtons::kOk}}));
    EXPECT_EQ(front.titles, c.titles);
    EXPECT_EQ(front.ends, 1);
    EXPECT_EQ(Listing(disk.path()), c.left);
    if (!c.left.empty()) {
      EXPECT_EQ(ContainerContents(JoinPath(disk.path(), u"f0.zlv"), kBatchPassword), ReadBytes(args.files[0]));
    }
  }
}

// An empty file is 0 of 0 bytes done before its run has begun; a tick that comes that early must
// still see the run's failure (here its header meets a full disk) rather than call it finished.
TEST_F(BatchDriverTest, EmptyFileOnAFullDiskFails) {
  for (bool pollWithoutBreak : {false, true}) {
    SmallDisk disk(64);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root and the right to mount)";
    ASSERT_FALSE(WriteBytes(JoinPath(disk.path(), u"filler"), std::string(128 * 1024, 'x')));
    CZelvorArgs args = request;
    args.outputFolder = disk.path();
    args.files = {Plain(scratch.File(u"empty"), 0, 1)};
    CScriptedFrontEnd front;
    CBatchDriver batch(&front);
    ASSERT_EQ(batch.Begin(&args), 1);
    TickToEnd(batch, pollWithoutBreak);
    EXPECT_EQ(front.messages, (std::vector<ShownMessage>{{kDiskFull, kDiskErrorTitle, MessageButtons::kOk}}));
    EXPECT_EQ(Listing(disk.path()), std::vector<std::u16string>{u"filler"});
  }
}

// A run that stops short of its total is reported as such and ends the batch, whether the job
// recorded a code (the source shrank while it was read) or not.
TEST_F(BatchDriverTest, RunThatStopsShortIsReported) {
  // The source is cut from the Unix side, past the job's hold on it (which Windows would keep).
  std::string unixFolder = "/tmp/zelvor-shrink-" + std::to_string(std::random_device()());
  ASSERT_TRUE(platform::CreateFolder(ProgramPathOf(unixFolder)));
  // Sparse and large, so that no machine reads it all before the pause.
  std::u16string source = ProgramPathOf(unixFolder + "/shrinks.avi");
  ASSERT_TRUE(MakeSparseFile(source, uint64_t(16) << 30, "end"));
  request.files = {source};
  ASSERT_EQ(driver.Begin(&request), 1);
  driver.Pause();
  bool held = driver.job.m_running;
  bool cut = held && RunUnixShell("truncate -s 100 " + unixFolder + "/shrinks.avi");
  driver.Continue();
  TickToEnd(driver);
  DeleteTree(ProgramPathOf(unixFolder));
  if (!held) GTEST_SKIP() << "the whole file was read before the pause";
  ASSERT_TRUE(cut);
  EXPECT_EQ(frontEnd.messages, (std::vector<ShownMessage>{{kReadIncomplete, kDiskErrorTitle, MessageButtons::kOk}}));
  EXPECT_TRUE(Listing(request.outputFolder).empty());
}

TEST_F(BatchDriverTest, RunThatStopsShortWithoutACodeIsReported) {
  request.files = {Plain(scratch.File(u"a.avi"), 1000, 13), Plain(scratch.File(u"b.avi"), 1000, 14)};
  ASSERT_EQ(driver.Begin(&request), 1);
  AwaitRunEnded();
  driver.job.m_total += 16;  // as if the run had ended one block short without saying why
  EXPECT_EQ(driver.OnTick(), TickResult::kFailed);
  EXPECT_EQ(frontEnd.messages, (std::vector<ShownMessage>{{kReadIncomplete, kDiskErrorTitle, MessageButtons::kOk}}));
  EXPECT_EQ(frontEnd.ends, 1);
  EXPECT_TRUE(Listing(request.outputFolder).empty());
}

// Polled without a break, ticks fall between Start and the worker's first step; with empty
// files the count is complete before the run has begun. Neither is taken for an end.
TEST_F(BatchDriverTest, TicksRightAfterStartWaitForTheRun) {
  for (int i = 0; i < 12; ++i) {
    request.files.push_back(Plain(scratch.File(u"f" + platform::Utf8ToUtf16(std::to_string(i))), i % 3 ? 100 : 0, i));
  }
  Run(true);
  EXPECT_TRUE(frontEnd.messages.empty());
  EXPECT_EQ(frontEnd.titles.size(), 12u);
  for (const auto& file : request.files) {
    EXPECT_EQ(ContainerContents(Out(platform::FileNamePart(file) + u".zlv"), kBatchPassword), ReadBytes(file));
  }
}

// Pause and continue between the job's last byte and the tick that collects it: the finished
// run is collected once and never run again over its output.
TEST_F(BatchDriverTest, ContinueAfterTheLastByteDoesNotRunTheJobAgain) {
  request.files = {Plain(scratch.File(u"a.avi"), 30000, 15)};
  ASSERT_EQ(driver.Begin(&request), 1);
  AwaitRunEnded();
  driver.Pause();
  EXPECT_TRUE(driver.IsPaused());
  EXPECT_EQ(driver.OnTick(), TickResult::kWaiting);  // nothing moves while paused
  driver.Continue();
  TickToEnd(driver);
  EXPECT_TRUE(frontEnd.messages.empty());
  EXPECT_EQ(ContainerContents(Out(u"a.avi.zlv"), kBatchPassword), ReadBytes(request.files[0]));
  EXPECT_EQ(SizeOf(Out(u"a.avi.zlv")), 28u + 30000 + 0 + 5 + 16);
}

// Cancel deletes the current file's output, even a complete one, and keeps earlier outputs.
TEST_F(BatchDriverTest, CancelDeletesOnlyTheCurrentOutput) {
  request.files = {Plain(scratch.File(u"a.avi"), 1000, 16), Plain(scratch.File(u"b.avi"), 1000, 17)};
  ASSERT_EQ(driver.Begin(&request), 1);
  EXPECT_TRUE(WaitUntil(
      [&] {
        if (frontEnd.titles.size() >= 2) return true;
        driver.OnTick();
        Nap();
        return false;
      },
      kBatchLimit))
      << "awaited the second file's title";
  AwaitRunEnded();
  driver.Cancel();
  EXPECT_TRUE(driver.IsEnded());
  EXPECT_EQ(driver.OnTick(), TickResult::kEnded);
  EXPECT_EQ(Listing(request.outputFolder), (std::vector<std::u16string>{u"a.avi.zlv"}));
  EXPECT_EQ(ReadBytes(request.files[1]), PatternBytes(1000, 17));
}

}  // namespace
