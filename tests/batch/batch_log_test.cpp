/*
 * Feeds a batch log its events by hand and compares the text, in which a started file counts as
 * done only when the next one starts.
 */
#include "batch/batch_log.h"

#include <gtest/gtest.h>

#include "batch/batch_messages.h"
#include "platform/path.h"

namespace {

using platform::Utf16ToUtf8;

// One batch's events in the order the progress dialog sees them, and what the details show.
TEST(BatchLog, TellsWhatTheBatchHasDoneSoFar) {
  CBatchLog log;
  log.FileStarted(u"正在加密 a.avi");
  // Asked while a.avi is still current, so this line precedes the one that finishes a.avi; the
  // answered question adds to no count.
  log.Message(kOutputExists, u"E:\\out\\b.avi.zlv", MessageButtons::kYesNoCancel, kAnswerNo);
  log.FileStarted(u"正在加密 b.avi");
  log.Message(kCannotReadSource, u"D:\\v\\c.avi", MessageButtons::kOk, kAnswerOk);
  log.ContainerSkipped(u"d.avi.zlv");
  log.FileStarted(u"正在加密 e.avi");
  EXPECT_EQ(Utf16ToUtf8(log.Text()),
            "已完成 2 个文件，跳过 1 个，忽略 1 个，失败 0 个\r\n"
            "当前：正在加密 e.avi\r\n"
            "\r\n"
            "E:\\out\\b.avi.zlv：文件已经存在，是否进行覆盖（否）\r\n"
            "正在加密 a.avi：完成\r\n"
            "D:\\v\\c.avi：文件不存在或无法读取，该文件将会被忽略\r\n"
            "d.avi.zlv：跳过\r\n"
            "正在加密 b.avi：完成\r\n");

  log.Message(kDiskFull, kDiskErrorTitle, MessageButtons::kOk, kAnswerOk);
  log.FileFailed();
  std::string text = Utf16ToUtf8(log.Text());
  // The failure takes e.avi off the current line, so the blank line follows the counts directly.
  EXPECT_EQ(text.find("已完成 2 个文件，跳过 1 个，忽略 1 个，失败 1 个\r\n\r\n"), 0u) << text;
  EXPECT_NE(text.find("磁盘错误：磁盘空间不足\r\n正在加密 e.avi：失败，输出已删除\r\n"), std::string::npos) << text;
}

TEST(BatchLog, CancelClosesTheCurrentFile) {
  CBatchLog log;
  log.FileStarted(u"正在解密 a.avi.zlv");
  // Cancelling leaves all four counts at 0, but the open file still gets its closing line.
  log.Cancelled();
  EXPECT_EQ(Utf16ToUtf8(log.Text()),
            "已完成 0 个文件，跳过 0 个，忽略 0 个，失败 0 个\r\n\r\n"
            "正在解密 a.avi.zlv：已取消，输出已删除\r\n批处理已取消\r\n");
}

}  // namespace
