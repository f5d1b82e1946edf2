/*
 * Turns the batch's events into report lines and four counters, which Text joins into one report.
 * m_current drives it: FileStarted sets it, and whichever outcome comes next adds its line through
 * CloseCurrent, which empties it. An outcome that arrives with no current file is therefore
 * neither counted nor given a file line.
 */
#include "batch/batch_log.h"

#include <string>

#include "batch/batch_messages.h"

namespace {

std::u16string Number(int value) {
  std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

const char16_t* AnswerText(int answer) {
  switch (answer) {
    case kAnswerYes:
      return u"是";
    case kAnswerNo:
      return u"否";
    default:
      return u"取消";
  }
}

}  // namespace

void CBatchLog::FileStarted(const std::u16string& title) {
  // Must run before m_current is replaced, or the previous file would get neither a line nor a
  // count.
  if (!m_current.empty()) FileFinished();
  m_current = title;
}

void CBatchLog::FileFinished() {
  if (m_current.empty()) return;
  ++m_finished;
  CloseCurrent(u"完成");
}

void CBatchLog::FileFailed() {
  if (m_current.empty()) return;
  ++m_failed;
  CloseCurrent(u"失败，输出已删除");
}

void CBatchLog::Cancelled() {
  // Between files only the batch line below is added; no counter changes either way.
  if (!m_current.empty()) CloseCurrent(u"已取消，输出已删除");
  m_lines.push_back(u"批处理已取消");
}

void CBatchLog::CloseCurrent(const char16_t* outcome) {
  m_lines.push_back(m_current + u"：" + outcome);
  m_current.clear();
}

void CBatchLog::ContainerSkipped(const std::u16string& fileName) {
  ++m_skipped;
  m_lines.push_back(fileName + u"：跳过");
}

void CBatchLog::Message(const std::u16string& text, const std::u16string& title, MessageButtons buttons,
                        int answer) {
  std::u16string line = title + u"：" + text;
  if (buttons == MessageButtons::kYesNoCancel) {
    line += u"（" + std::u16string(AnswerText(answer)) + u"）";
  } else if (title != kDiskErrorTitle) {
    // A message titled as a disk error is left out here, so that a failure counted by FileFailed
    // is not counted as passed over too.
    ++m_passedOver;
  }
  m_lines.push_back(line);
}

std::u16string CBatchLog::Text() const {
  std::u16string text = u"已完成 " + Number(m_finished) + u" 个文件，跳过 " + Number(m_skipped) + u" 个，忽略 " +
                        Number(m_passedOver) + u" 个，失败 " + Number(m_failed) + u" 个\r\n";
  if (!m_current.empty()) text += u"当前：" + m_current + u"\r\n";
  text += u"\r\n";
  for (const std::u16string& line : m_lines) text += line + u"\r\n";
  return text;
}
