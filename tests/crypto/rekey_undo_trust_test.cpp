// An undo file planted beside a container by someone who may write its folder: its bytes would
// be written into the container by the next change. Each row plants one kind; every opener must
// refuse it, say why, and leave the container and the planted name as they were.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "crypto/container_reader.h"
#include "crypto/encrypt_file.h"
#include "crypto/rekey_undo.h"
#include "platform/errors.h"
#include "platform/path.h"
#include "tests/batch/container_fixture.h"
#include "tests/test_support.h"

using namespace test_support;

namespace {

enum class Planted { kFifo, kLinkToUndoFile, kDanglingLink, kSecondLink, kGroupWritable, kOtherOwner };

std::string Native(const std::u16string& path) { return platform::Utf16ToUtf8(path); }

bool Exists(const std::u16string& path) {
  struct stat info;
  return lstat(Native(path).c_str(), &info) == 0;
}

class RekeyUndoTrustTest : public ::testing::TestWithParam<Planted> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakeContainer(container, u"video.avi", PatternBytes(5000, 1), u"pw"));
    bytes = ReadBytes(container);
  }

  // What the neighbour writes: a whole undo file with a sound sum that "rolls back" to a key
  // block of its own, with the container's current key block and check value as the new ones.
  RekeyUndo Forged() const {
    RekeyUndo undo;
    undo.containerSize = bytes.size();
    memcpy(undo.oldHeader, bytes.data(), kHeaderSize);
    memset(undo.oldHeader + 12, 0x5a, 16);
    memcpy(undo.oldCheck, bytes.data() + bytes.size() - kCheckSize, kCheckSize);
    memcpy(undo.newKey, bytes.data() + 12, 16);
    memcpy(undo.newCheck, bytes.data() + bytes.size() - kCheckSize, kCheckSize);
    return undo;
  }

  void Plant(Planted kind) {
    std::string undoPath = Native(RekeyUndoPath(container)), aside = Native(scratch.File(u"aside"));
    ASSERT_TRUE(SaveRekeyUndo(container, Forged()));
    switch (kind) {
      case Planted::kFifo:
        ASSERT_EQ(unlink(undoPath.c_str()), 0);
        ASSERT_EQ(mkfifo(undoPath.c_str(), 0600), 0);
        break;
      case Planted::kLinkToUndoFile:
        ASSERT_EQ(rename(undoPath.c_str(), aside.c_str()), 0);
        ASSERT_EQ(symlink(aside.c_str(), undoPath.c_str()), 0);
        break;
      case Planted::kDanglingLink:
        ASSERT_EQ(unlink(undoPath.c_str()), 0);
        ASSERT_EQ(symlink(aside.c_str(), undoPath.c_str()), 0);
        break;
      case Planted::kSecondLink: ASSERT_EQ(link(undoPath.c_str(), aside.c_str()), 0); break;
      case Planted::kGroupWritable: ASSERT_EQ(chmod(undoPath.c_str(), 0620), 0); break;
      case Planted::kOtherOwner:
        if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
        ASSERT_EQ(chown(undoPath.c_str(), 65534, 65534), 0);
        break;
    }
  }

  ScratchFolder scratch;
  std::u16string container = scratch.File(u"video.avi.zlv");
  std::string bytes;
};

TEST_P(RekeyUndoTrustTest, EveryOpenerRefusesAndNothingIsWritten) {
  Plant(GetParam());
  if (IsSkipped()) return;
  CEncryptFile reading, writing;
  CContainerReader reader;
  EXPECT_EQ(reading.OpenForReading(container.c_str()), 0);
  EXPECT_EQ(platform::LastErrorCode(), kErrorUntrustedRekeyUndo);
  EXPECT_EQ(reader.Open(container.c_str()), 0);
  EXPECT_EQ(platform::LastErrorCode(), kErrorUntrustedRekeyUndo);
  EXPECT_EQ(writing.Open(container.c_str()), 0);
  EXPECT_EQ(platform::LastErrorCode(), kErrorUntrustedRekeyUndo);
  EXPECT_EQ(ReadBytes(container), bytes);
  EXPECT_TRUE(Exists(RekeyUndoPath(container)));
}

INSTANTIATE_TEST_SUITE_P(Planted, RekeyUndoTrustTest,
                         ::testing::Values(Planted::kFifo, Planted::kLinkToUndoFile, Planted::kDanglingLink,
                                           Planted::kSecondLink, Planted::kGroupWritable, Planted::kOtherOwner));

// A change keeps its undo file open while it runs: an opener then says so, not "interrupted".
TEST(RekeyUndoHeldTest, OpenersSeeAChangeInProgress) {
  ScratchFolder scratch;
  std::u16string container = scratch.File(u"video.avi.zlv");
  ASSERT_TRUE(MakeContainer(container, u"video.avi", PatternBytes(3000, 2), u"pw"));
  RekeyUndo undo;
  platform::FileHandle held = nullptr;
  ASSERT_TRUE(SaveRekeyUndo(container, undo, &held));
  struct stat info;
  ASSERT_EQ(stat(Native(RekeyUndoPath(container)).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "an undo file is its owner's only";
  CEncryptFile reading;
  CContainerReader reader;
  EXPECT_EQ(reading.OpenForReading(container.c_str()), 0);
  EXPECT_EQ(platform::LastErrorCode(), kErrorRekeyInProgress);
  EXPECT_EQ(reader.Open(container.c_str()), 0);
  EXPECT_EQ(platform::LastErrorCode(), kErrorRekeyInProgress);
  ASSERT_TRUE(DropRekeyUndo(container, held));
  EXPECT_EQ(reading.OpenForReading(container.c_str()), 1);
  EXPECT_EQ(reader.Open(container.c_str()), 1);
}

}  // namespace
