#include "batch/journal.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/path.h"
#include "tests/test_support.h"

namespace {

using test_support::ReadBytes;
using test_support::WriteBytes;

TEST(Journal, LineFormat) {
  EXPECT_EQ(FormatJournalLine({2024, 3, 5, 7, 8, 9}, kJournalPasswordSet),
            "2024年03月05日07:08:09  Messager:设置密码对话框接受了新密码\n");
  EXPECT_EQ(FormatJournalLine({987, 12, 31, 23, 59, 0}, u"x"), " 987年12月31日23:59:00  Messager:x\n");
}

TEST(Journal, AppendsOnlyToAnExistingFile) {
  test_support::ScratchFolder scratch;
  const std::u16string missing = scratch.File(u"Zelvor.log");
  EXPECT_FALSE(AppendJournalLineAt(missing, "line\n"));
  EXPECT_FALSE(platform::PathExists(missing));

  const std::u16string existing = scratch.File(u"kept.log");
  ASSERT_TRUE(WriteBytes(existing, "first\n"));
  EXPECT_TRUE(AppendJournalLineAt(existing, "second\n"));
  EXPECT_TRUE(AppendJournalLineAt(existing, "third\n"));
  EXPECT_EQ(ReadBytes(existing), "first\nsecond\nthird\n");
}

TEST(Journal, FailedWriteIsReportedNotThrown) {
  EXPECT_FALSE(AppendJournalLineAt(test_support::FullDevicePath(), "line\n"));
}

// The journal lives beside the program; this test program stands in for it.
TEST(Journal, WritesBesideTheProgram) {
  const std::u16string name = u"zelvor-journal-test.log";
  const std::u16string path = platform::JoinPath(platform::FolderPart(platform::OwnExecutablePath()), name);
  platform::DeleteFileAt(path);
  AppendJournalLine(name, kJournalPasswordSet);
  EXPECT_FALSE(platform::PathExists(path));

  ASSERT_TRUE(WriteBytes(path, ""));
  AppendJournalLine(name, kJournalPasswordSet);
  std::string text = ReadBytes(path);
  platform::DeleteFileAt(path);
  EXPECT_NE(text.find("  Messager:设置密码对话框接受了新密码\n"), std::string::npos) << text;
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line";
}

}  // namespace
