// Outputs are written under a partial name and take their own name only when complete: an old
// output the user agreed to replace survives a failed or cancelled job, no output replaces a
// file of the same run, and a stored name too long for a Linux file name is shortened.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_driver.h"
#include "batch/batch_messages.h"
#include "batch/fitted_name.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "tests/batch/container_fixture.h"
#include "tests/batch/scripted_front_end.h"
#include "tests/batch/small_disk.h"
#include "tests/test_support.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

using namespace test_support;
using platform::JoinPath;

const std::u16string kPassword = u"pw";

std::vector<std::u16string> Listing(const std::u16string& folder) {
  std::vector<std::u16string> names;
  platform::ListFolder(folder, &names);
  std::sort(names.begin(), names.end());
  return names;
}

// A code page for one test: the default comes back however the test ends, so a failed
// assertion does not leave the next tests converting names in another code page.
class CodePageScope {
 public:
  explicit CodePageScope(uint32_t codePage) : m_set(platform::SetAnsiCodePage(codePage) != 0) {}
  ~CodePageScope() { platform::SetAnsiCodePage(0); }
  CodePageScope(const CodePageScope&) = delete;
  CodePageScope& operator=(const CodePageScope&) = delete;
  bool set() const { return m_set; }

 private:
  bool m_set;
};

// Polls the driver as the dialog's timer does; gives up after a minute, saying so.
bool TickUntilEnded(CBatchDriver& driver) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!driver.IsEnded()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    driver.OnTick();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class SafeOutputsTest : public ::testing::Test {
 protected:
  std::u16string Folder(const std::u16string& name) {
    std::u16string path = scratch.File(name);
    platform::CreateFolder(path);
    return path;
  }
  CZelvorArgs Request(int encrypt, const std::u16string& outputFolder, std::vector<std::u16string> files) {
    CZelvorArgs request;
    request.password = kPassword;
    request.encrypt = encrypt;
    request.outputFolder = outputFolder;
    request.files = std::move(files);
    return request;
  }

  ScratchFolder scratch;
};

// "Yes" to the overwrite question, then the job does not finish: the old output is as it was and
// nothing else is left. Without an old output, nothing at all is left.
TEST_F(SafeOutputsTest, OldOutputSurvivesAJobThatDoesNotFinish) {
  enum class End { kDiskFull, kCancel };
  struct Case {
    const char* what;
    bool oldOutput;
    End end;
  } cases[] = {
      {"yes, then the disk is full", true, End::kDiskFull},
      {"yes, then cancel", true, End::kCancel},
      {"no old output, then cancel", false, End::kCancel},
  };
  std::u16string source = scratch.File(u"f.avi");
  ASSERT_TRUE(WriteBytes(source, PatternBytes(300000, 1)));
  const char* skipped = nullptr;  // the disk-full row, where no small disk can be mounted
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SmallDisk disk(64);
    if (c.end == End::kDiskFull && !disk.mounted()) {
      skipped = c.what;
      continue;
    }
    std::u16string folder = c.end == End::kDiskFull ? disk.path() : Folder(u"out");
    std::u16string output = JoinPath(folder, u"f.avi.zlv");
    if (c.oldOutput) {
      ASSERT_TRUE(WriteBytes(output, "old output"));
    }
    CZelvorArgs request = Request(1, folder, {source});
    CScriptedFrontEnd frontEnd;
    frontEnd.answers = {kAnswerYes};
    CBatchDriver driver(&frontEnd);
    ASSERT_EQ(driver.Begin(&request), 1);
    if (c.end == End::kCancel) driver.Cancel();
    ASSERT_TRUE(TickUntilEnded(driver)) << "the batch did not end within a minute";
    if (c.end == End::kDiskFull) {
      EXPECT_EQ(frontEnd.messages.back().text, kDiskFull);
    }
    EXPECT_EQ(Listing(folder), c.oldOutput ? std::vector<std::u16string>{u"f.avi.zlv"} : std::vector<std::u16string>{});
    EXPECT_EQ(ReadBytes(output), c.oldOutput ? "old output" : "");
    EXPECT_EQ(ReadBytes(source), PatternBytes(300000, 1));
    if (c.end == End::kCancel) DeleteTree(folder);
  }
  if (skipped)
    GTEST_SKIP() << "the other rows ran; skipped \"" << skipped
                 << "\": cannot mount a small tmpfs here (needs root and the right to mount)";
}

// x.zlv holds a file stored as "y.avi.zlv", which is the other container of the run. Decrypted
// beside them with every question answered Yes, as one batch or (as zlv runs) one batch per file
// that knows the whole run: y.avi.zlv is never offered for replacing and stays as it was.
TEST_F(SafeOutputsTest, OutputNeverReplacesAnotherFileOfTheRun) {
  for (bool perFile : {false, true}) {
    SCOPED_TRACE(perFile ? "one batch per file" : "one batch");
    std::u16string home = Folder(perFile ? u"per-file" : u"whole");
    std::u16string x = JoinPath(home, u"x.zlv"), y = JoinPath(home, u"y.avi.zlv");
    ASSERT_TRUE(MakeContainer(x, u"y.avi.zlv", PatternBytes(5000, 2), kPassword.c_str()));
    ASSERT_TRUE(MakeContainer(y, u"y.avi", PatternBytes(7000, 3), kPassword.c_str()));
    std::string yBytes = ReadBytes(y);
    std::vector<std::u16string> run = {x, y};
    std::vector<std::vector<std::u16string>> batches = perFile ? std::vector<std::vector<std::u16string>>{{x}, {y}}
                                                               : std::vector<std::vector<std::u16string>>{run};
    CScriptedFrontEnd frontEnd;
    for (const auto& files : batches) {
      frontEnd.answers = {kAnswerYes, kAnswerYes};
      CZelvorArgs request = Request(0, home, files);
      CBatchDriver driver(&frontEnd);
      driver.runFiles = &run;
      ASSERT_EQ(driver.Begin(&request), 1);
      ASSERT_TRUE(TickUntilEnded(driver)) << "the batch did not end within a minute";
    }
    EXPECT_TRUE(frontEnd.messages.empty());
    EXPECT_EQ(ReadBytes(y), yBytes);
    EXPECT_EQ(ReadBytes(JoinPath(home, u"y.avi(1).zlv")), PatternBytes(5000, 2));
    EXPECT_EQ(ReadBytes(JoinPath(home, u"y.avi")), PatternBytes(7000, 3));
    EXPECT_EQ(Listing(home), (std::vector<std::u16string>{u"x.zlv", u"y.avi", u"y.avi(1).zlv", u"y.avi.zlv"}));
  }
}

// Someone else's file at the partial name, or a link there, is passed over and never written.
TEST_F(SafeOutputsTest, TakenPartialNamesAreLeftAlone) {
  std::u16string out = Folder(u"out");
  std::u16string source = scratch.File(u"a.avi");
  ASSERT_TRUE(WriteBytes(source, PatternBytes(1000, 4)));
  ASSERT_TRUE(WriteBytes(JoinPath(out, u"a.avi.zlv.partial"), "someone's"));
  std::vector<std::u16string> expected = {u"a.avi.zlv", u"a.avi.zlv.partial"};
#ifndef _WIN32
  std::u16string target = scratch.File(u"target");
  ASSERT_TRUE(WriteBytes(target, "target"));
  ASSERT_EQ(symlink(platform::Utf16ToUtf8(target).c_str(), platform::Utf16ToUtf8(JoinPath(out, u"a.avi.zlv(1).partial")).c_str()), 0);
  expected.insert(expected.begin() + 1, u"a.avi.zlv(1).partial");
#endif
  CZelvorArgs request = Request(1, out, {source});
  CScriptedFrontEnd frontEnd;
  CBatchDriver driver(&frontEnd);
  // Held open, as the live run writing it holds it: no leftover of a killed run, so it stays.
  platform::FileHandle held = platform::FileOpen(JoinPath(out, u"a.avi.zlv.partial").c_str(),
                                                 platform::kAccessReadWrite, platform::kShareNone,
                                                 platform::kOpenExisting);
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(driver.Begin(&request), 1);
  ASSERT_TRUE(TickUntilEnded(driver)) << "the batch did not end within a minute";
  platform::FileClose(held);
  EXPECT_TRUE(frontEnd.messages.empty());
  EXPECT_EQ(Listing(out), expected);
  EXPECT_EQ(ReadBytes(JoinPath(out, u"a.avi.zlv.partial")), "someone's");
#ifndef _WIN32
  EXPECT_EQ(ReadBytes(target), "target");
#endif
}

// A partial output that a killed run left (ours, held by nobody) is removed before the output
// starts under the same name, and the front end is told; the one held open above stays.
TEST_F(SafeOutputsTest, APartialOutputLeftByAKilledRunIsRemoved) {
  std::u16string out = Folder(u"out");
  std::u16string source = scratch.File(u"a.avi");
  ASSERT_TRUE(WriteBytes(source, PatternBytes(1000, 4)));
  std::u16string partial = JoinPath(out, u"a.avi.zlv.partial");
  ASSERT_TRUE(WriteBytes(partial, "plaintext of a killed run"));
  CZelvorArgs request = Request(1, out, {source});
  CScriptedFrontEnd frontEnd;
  CBatchDriver driver(&frontEnd);
  ASSERT_EQ(driver.Begin(&request), 1);
  ASSERT_TRUE(TickUntilEnded(driver)) << "the batch did not end within a minute";
  EXPECT_TRUE(frontEnd.messages.empty());
  EXPECT_EQ(frontEnd.stalePartialsRemoved, std::vector<std::u16string>{partial});
  EXPECT_EQ(Listing(out), std::vector<std::u16string>{u"a.avi.zlv"});
}

// A file takes the output's name while the job runs (nobody agreed to replace anything): it stays
// as it was, the new output goes with a word about it, and the batch goes on to the next file.
TEST_F(SafeOutputsTest, AFileThatTakesTheNameDuringTheJobIsKept) {
  std::u16string out = Folder(u"out");
  std::u16string first = scratch.File(u"a.avi"), second = scratch.File(u"b.avi");
  ASSERT_TRUE(WriteBytes(first, PatternBytes(3000, 5)));
  ASSERT_TRUE(WriteBytes(second, PatternBytes(4000, 6)));
  CZelvorArgs request = Request(1, out, {first, second});
  CScriptedFrontEnd frontEnd;
  CBatchDriver driver(&frontEnd);
  ASSERT_EQ(driver.Begin(&request), 1);
  std::u16string taken = JoinPath(out, u"a.avi.zlv");
  ASSERT_TRUE(WriteBytes(taken, "came meanwhile"));
  ASSERT_TRUE(TickUntilEnded(driver)) << "the batch did not end within a minute";
  EXPECT_EQ(frontEnd.messages, (std::vector<ShownMessage>{{kCannotOverwrite, taken, MessageButtons::kOk}}));
  EXPECT_EQ(ReadBytes(taken), "came meanwhile");
  EXPECT_EQ(Listing(out), (std::vector<std::u16string>{u"a.avi.zlv", u"b.avi.zlv"}));
}

// "Yes" to replacing the first file's old output agrees to that file only: a file that takes the
// second one's name while its job runs is kept as in the test above.
TEST_F(SafeOutputsTest, AnAgreedReplaceCoversItsOwnFileOnly) {
  std::u16string out = Folder(u"out");
  std::u16string first = scratch.File(u"a.avi"), second = scratch.File(u"b.avi");
  ASSERT_TRUE(WriteBytes(first, PatternBytes(3000, 5)));
  ASSERT_TRUE(WriteBytes(second, PatternBytes(4000, 6)));
  std::u16string old = JoinPath(out, u"a.avi.zlv"), taken = JoinPath(out, u"b.avi.zlv");
  ASSERT_TRUE(WriteBytes(old, "old output"));
  CZelvorArgs request = Request(1, out, {first, second});
  CScriptedFrontEnd frontEnd;
  frontEnd.answers = {kAnswerYes};
  CBatchDriver driver(&frontEnd);
  ASSERT_EQ(driver.Begin(&request), 1);
  // The second job is under way once its partial output exists; it takes its name only at a
  // later tick, so the name is taken in between.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!platform::PathExists(taken + u".partial")) {
    ASSERT_FALSE(driver.IsEnded()) << "the batch ended before the second job began";
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the second job had not begun within a minute";
    driver.OnTick();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(WriteBytes(taken, "came meanwhile"));
  ASSERT_TRUE(TickUntilEnded(driver)) << "the batch did not end within a minute";
  ASSERT_EQ(frontEnd.messages.size(), 2u);
  EXPECT_EQ(frontEnd.messages[1], (ShownMessage{kCannotOverwrite, taken, MessageButtons::kOk}));
  EXPECT_EQ(ReadBytes(taken), "came meanwhile");
  EXPECT_NE(ReadBytes(old), "old output");
  EXPECT_EQ(Listing(out), (std::vector<std::u16string>{u"a.avi.zlv", u"b.avi.zlv"}));
}

// A stored name of 300 bytes in UTF-8 (Windows allows it) is shortened as zlv mount shortens
// it, keeping its extension, and the front end is told.
TEST_F(SafeOutputsTest, LongStoredNameIsShortenedWhereNamesCountBytes) {
  if (!platform::kNamesLimitedInUtf8Bytes) GTEST_SKIP() << "names here count UTF-16 units, and 100 fit";
  CodePageScope chinese(936);  // the stored name as a Chinese Windows wrote it
  ASSERT_TRUE(chinese.set());
  std::u16string stored = std::u16string(98, u'视') + u"ab.avi";
  ASSERT_EQ(platform::Utf16ToUtf8(stored).size(), 300u);
  std::u16string container = scratch.File(u"long.zlv");
  ASSERT_TRUE(MakeContainer(container, stored, PatternBytes(3000, 5), kPassword.c_str()));
  std::u16string out = Folder(u"out");
  CZelvorArgs request = Request(0, out, {container});
  CScriptedFrontEnd frontEnd;
  CBatchDriver driver(&frontEnd);
  ASSERT_EQ(driver.Begin(&request), 1);
  ASSERT_TRUE(TickUntilEnded(driver)) << "the batch did not end within a minute";
  std::u16string expected = FitName(stored);
  EXPECT_EQ(expected.substr(expected.size() - 4), u".avi");
  EXPECT_LE(platform::Utf16ToUtf8(expected).size() + kNumberRoom, kMaxNameBytes);
  EXPECT_EQ(frontEnd.shortenedNames, std::vector<std::u16string>{expected});
  EXPECT_EQ(Listing(out), std::vector<std::u16string>{expected});
  EXPECT_EQ(ReadBytes(JoinPath(out, expected)), PatternBytes(3000, 5));
}

// The same long name with its partial name taken by someone else's file: the numbered partial
// name that the output takes instead fits too, and the output is made.
TEST_F(SafeOutputsTest, LongStoredNameFindsAFreePartialName) {
  if (!platform::kNamesLimitedInUtf8Bytes) GTEST_SKIP() << "names here count UTF-16 units, and 100 fit";
  CodePageScope chinese(936);
  ASSERT_TRUE(chinese.set());
  std::u16string stored = std::u16string(98, u'视') + u"ab.avi";
  std::u16string container = scratch.File(u"long.zlv");
  ASSERT_TRUE(MakeContainer(container, stored, PatternBytes(3000, 5), kPassword.c_str()));
  std::u16string out = Folder(u"out");
  std::u16string expected = FitName(stored);
  std::u16string taken = PartialOutputPath(JoinPath(out, expected), 0);
  ASSERT_TRUE(WriteBytes(taken, "someone's"));
  CZelvorArgs request = Request(0, out, {container});
  CScriptedFrontEnd frontEnd;
  CBatchDriver driver(&frontEnd);
  // Held open, as a live run holds its partial output: no leftover of a killed run, so it stays.
  platform::FileHandle held =
      platform::FileOpen(taken.c_str(), platform::kAccessReadWrite, platform::kShareNone, platform::kOpenExisting);
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(driver.Begin(&request), 1);
  ASSERT_TRUE(TickUntilEnded(driver)) << "the batch did not end within a minute";
  platform::FileClose(held);
  EXPECT_TRUE(frontEnd.messages.empty());
  std::vector<std::u16string> listing = {expected, platform::FileNamePart(taken)};
  std::sort(listing.begin(), listing.end());
  EXPECT_EQ(Listing(out), listing);
  EXPECT_EQ(ReadBytes(JoinPath(out, expected)), PatternBytes(3000, 5));
  EXPECT_EQ(ReadBytes(taken), "someone's");
}

}  // namespace
