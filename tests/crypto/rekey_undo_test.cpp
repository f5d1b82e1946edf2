// A password change stopped at each of its steps, as a crash leaves it (the container and the
// undo file beside it), then met by what opens containers: opens for reading refuse and say so,
// the program's change-password command rolls back first and then changes it.
#include "crypto/rekey_undo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "crypto/container_reader.h"
#include "crypto/encrypt_file.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "tests/batch/container_fixture.h"
#include "tests/test_support.h"
#include "ui/file_commands.h"

using namespace test_support;

namespace {

const std::u16string kOld = u"old password", kNew = u"new password";

std::string Plain(const std::u16string& path, const std::u16string& password) {
  CContainerReader reader;
  std::string plain(1 << 16, '\0');
  uint32_t done = 0;
  if (!reader.Open(path.c_str()) || !reader.CheckPassword(password.c_str()) ||
      !reader.Read(0, &plain[0], static_cast<uint32_t>(plain.size()), &done))
    return "<unreadable>";
  plain.resize(done);
  return plain;
}

// The last three put another container in place of the one the undo file was made for: one of
// another size, one of the same size and password (only its key block differs), and the same
// container with a check value of neither password (only the check value differs).
enum class Stage {
  kUndoCutShort,
  kUndoSaved,
  kHeaderWritten,
  kBothWritten,
  kUndoOfAnotherContainer,
  kUndoOfSameSizeContainer,
  kUndoOfOtherCheckValue,
};

class RekeyUndoTest : public ::testing::TestWithParam<Stage> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakeContainer(container, plain, kOld));
    oldBytes = ReadBytes(container);
    // The same container changed to the new password, made by a change that ran to its end.
    std::u16string copy = scratch.File(u"copy.zlv");
    ASSERT_TRUE(WriteBytes(copy, oldBytes));
    ASSERT_EQ(std::u16string(RekeyContainer(copy, kOld, kNew)), kRekeyDone);
    ASSERT_FALSE(platform::PathExists(RekeyUndoPath(copy)));
    newBytes = ReadBytes(copy);
  }

  static bool MakeContainer(const std::u16string& path, const std::string& bytes, const std::u16string& password) {
    return test_support::MakeContainer(path, u"video.avi", bytes, password.c_str());
  }

  // Puts the container and its undo file as a crash at the stage leaves them.
  void CrashAt(Stage stage) {
    RekeyUndo undo;
    undo.containerSize = oldBytes.size();
    memcpy(undo.oldHeader, oldBytes.data(), kHeaderSize);
    memcpy(undo.oldCheck, oldBytes.data() + oldBytes.size() - kCheckSize, kCheckSize);
    memcpy(undo.newKey, newBytes.data() + 12, 16);
    memcpy(undo.newCheck, newBytes.data() + newBytes.size() - kCheckSize, kCheckSize);
    switch (stage) {
      case Stage::kUndoCutShort: ASSERT_TRUE(WriteBytes(RekeyUndoPath(container), "zlvund")); return;
      case Stage::kUndoSaved: break;
      case Stage::kHeaderWritten:
        ASSERT_TRUE(WriteBytes(container, newBytes.substr(0, kHeaderSize) + oldBytes.substr(kHeaderSize)));
        break;
      case Stage::kBothWritten: ASSERT_TRUE(WriteBytes(container, newBytes)); break;
      case Stage::kUndoOfAnotherContainer:
        ASSERT_TRUE(platform::DeleteFileAt(container));
        ASSERT_TRUE(MakeContainer(container, other, kOld));
        break;
      case Stage::kUndoOfSameSizeContainer:
        ASSERT_TRUE(platform::DeleteFileAt(container));
        ASSERT_TRUE(MakeContainer(container, sameSize, kOld));
        ASSERT_EQ(ReadBytes(container).size(), oldBytes.size());
        break;
      case Stage::kUndoOfOtherCheckValue:
        ASSERT_TRUE(WriteBytes(container, oldBytes.substr(0, oldBytes.size() - kCheckSize) + std::string(kCheckSize, 'c')));
        break;
    }
    ASSERT_TRUE(SaveRekeyUndo(container, undo));
  }

  ScratchFolder scratch;
  std::u16string container = scratch.File(u"video.avi.zlv");
  std::string plain = PatternBytes(5000, 1), other = PatternBytes(3000, 2), sameSize = PatternBytes(5000, 3);
  std::string oldBytes, newBytes;
};

TEST_P(RekeyUndoTest, ReadersRefuseThenAChangeRollsBackAndChanges) {
  CrashAt(GetParam());
  bool whole = GetParam() != Stage::kUndoCutShort;
  CEncryptFile reading;
  EXPECT_EQ(reading.OpenForReading(container.c_str()), whole ? 0 : 1);
  if (whole) {
    EXPECT_EQ(platform::LastErrorCode(), kErrorInterruptedRekey);
  }
  CContainerReader reader;
  EXPECT_EQ(reader.Open(container.c_str()), whole ? 0 : 1);
  if (whole) {
    EXPECT_EQ(platform::LastErrorCode(), kErrorInterruptedRekey);
  }
  reading.Close();
  reader.Close();

  // The user runs the change again: it opens for writing, rolls back, and changes. An undo file
  // that does not fit the container is dropped without writing a byte.
  std::string before = ReadBytes(container);
  bool checkSpoilt = GetParam() == Stage::kUndoOfOtherCheckValue;
  EXPECT_EQ(std::u16string(RekeyContainer(container, kOld, kNew)), checkSpoilt ? kRekeyWrongPassword : kRekeyDone);
  EXPECT_FALSE(platform::PathExists(RekeyUndoPath(container)));
  if (checkSpoilt) {
    EXPECT_EQ(ReadBytes(container), before);
    return;
  }
  Stage stage = GetParam();
  std::string expected = stage == Stage::kUndoOfAnotherContainer   ? other
                         : stage == Stage::kUndoOfSameSizeContainer ? sameSize
                                                                   : plain;
  EXPECT_EQ(Plain(container, kNew), expected);
  EXPECT_EQ(Plain(container, kOld), "<unreadable>");
}

INSTANTIATE_TEST_SUITE_P(Stages, RekeyUndoTest,
                         ::testing::Values(Stage::kUndoCutShort, Stage::kUndoSaved, Stage::kHeaderWritten,
                                           Stage::kBothWritten, Stage::kUndoOfAnotherContainer,
                                           Stage::kUndoOfSameSizeContainer, Stage::kUndoOfOtherCheckValue));

}  // namespace
