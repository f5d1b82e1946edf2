/*
 * Drives a batch from a window timer: each poll calls the driver, logs the outcome and then
 * decides whether the window goes on, waits a moment or closes. The driver calls back for
 * questions, titles and progress, so a message box can run a nested loop inside a driver call.
 * While m_inDriver is set, ticks and pause clicks are dropped and a cancel is remembered until the
 * call returns. The log text feeds the details dialog, whose own modal loop runs inside this one
 * and has to end first.
 */
#include "batch/win32/dialog_process.h"

#include <commctrl.h>

#include <string>

#include "gui/resources/resource.h"
#include "gui/win32/message_box.h"
#include "batch/win32/dialog_details.h"
#include "batch/win32/dialog_pwd_check.h"

namespace {

constexpr UINT_PTR kPollTimer = 1;
constexpr UINT_PTR kCloseTimer = 2;
constexpr UINT kFirstPollMs = 50;
constexpr UINT kPollMs = 500;
constexpr UINT kLastDisplayMs = 500;  // the last display stays this long after a normal end

std::u16string Number(int value) {
  std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// A driver call runs with the flag set; a nested message loop (a message box) cannot re-enter.
class CDriverCall {
 public:
  explicit CDriverCall(bool* flag) : m_flag(flag) { *m_flag = true; }
  // Sets false instead of an earlier value, so two guards on one flag must not overlap: the end of
  // the inner one would let ticks through while the outer call still runs.
  ~CDriverCall() { *m_flag = false; }

 private:
  bool* m_flag;
};

}  // namespace

CDialogProcess::CDialogProcess(HWND parent) : CDialog(IDD_PROCESS, parent) {}

CDialogProcess::~CDialogProcess() = default;

INT_PTR CDialogProcess::DoModal() {
  INT_PTR result = CDialog::DoModal();
  // The loop can also end without our own ending (a quit message): never leave a worker.
  if (!m_driver.IsEnded()) m_driver.Cancel();
  return result;
}

void CDialogProcess::DoDataExchange() {
  SetItemText(IDC_KIND, kindText);
  SetItemText(IDC_ACTION, actionText);
  SetItemText(IDC_FILE_PERCENT, filePercentText);
  SetItemText(IDC_TOTAL_PERCENT, totalPercentText);
  SetItemText(IDC_ELAPSED, elapsedText);
  SetItemText(IDC_REMAINING, remainingText);
}

BOOL CDialogProcess::OnInitDialog() {
  fileProgress = Item(IDC_FILE_PROGRESS);
  totalProgress = Item(IDC_TOTAL_PROGRESS);
  bool encrypt = args && args->encrypt;
  kindText = encrypt ? u"原文件" : u"加密文件";
  actionText = encrypt ? u"正在加密" : u"正在解密";
  DoDataExchange();
  running = 1;
  SendMessageW(fileProgress, PBM_SETRANGE32, 0, 100);
  SendMessageW(totalProgress, PBM_SETRANGE32, 0, 100);
  SendMessageW(totalProgress, PBM_SETPOS, 0, 0);
  SendMessageW(fileProgress, PBM_SETPOS, 0, 0);
  // The labels above treat a null args as decryption; the dialog ends here before the driver is
  // given anything.
  if (!args) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  int started;
  {
    CDriverCall call(&m_inDriver);
    started = m_driver.Begin(args);
  }
  if (!started) {
    EndDialog(IDOK);  // never shown
    return TRUE;
  }
  // Setting a timer id that already runs on this window replaces it, so ResumeClock later slows
  // this same poll from 50 to 500 ms instead of adding a second one.
  SetTimer(Handle(), kPollTimer, kFirstPollMs, nullptr);
  SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return TRUE;
}

bool CDialogProcess::OnTimer(UINT_PTR id) {
  if (id == kCloseTimer) {
    KillTimer(Handle(), kCloseTimer);
    EndDialog(IDOK);
    return true;
  }
  // A tick during a driver call is dropped, not queued; the poll timer fires again by itself.
  if (!m_inDriver && !m_closing) OnTick();
  return true;
}

void CDialogProcess::OnTick() {
  TickResult result;
  {
    CDriverCall call(&m_inDriver);
    result = m_driver.OnTick();
  }
  if (result == TickResult::kEnded) m_log.FileFinished();
  if (result == TickResult::kFailed) m_log.FileFailed();
  if (result == TickResult::kNextFile || result == TickResult::kEnded || result == TickResult::kFailed) RefreshDetails();
  // The guard's scope has ended, so the driver may be called again. A pending cancel comes first:
  // if the file also fails in this tick, the window still closes with IDCANCEL, not IDOK.
  if (m_cancelPending) CancelBatch();
  else if (result == TickResult::kFailed) EndDialog(IDOK);
  else if (m_batchEnded) CloseAfterBatch();
}

// The last display stays a moment, as the file bar shows 100 for the file just finished.
void CDialogProcess::CloseAfterBatch() {
  m_closing = true;
  KillTimer(Handle(), kPollTimer);
  // OnOK is still waiting in the details dialog's modal loop; ending that loop lets OnOK return
  // before the close timer ends this window.
  if (m_details) m_details->EndDialog(IDCANCEL);
  UpdateWindow(Handle());
  SetTimer(Handle(), kCloseTimer, kLastDisplayMs, nullptr);
}

bool CDialogProcess::OnCommand(int id, int code, HWND control) {
  if (code != BN_CLICKED) return false;
  if (id == IDC_PAUSE) {
    OnPauseContinue();
    return true;
  }
  if (id == IDC_BACKGROUND) {
    OnBackground();
    return true;
  }
  return false;
}

void CDialogProcess::OnPauseContinue() {
  if (m_inDriver || m_closing) return;
  CDriverCall call(&m_inDriver);
  if (running) {
    m_driver.Pause();
    SetItemText(IDC_PAUSE, u"继续");
  } else {
    m_driver.Continue();
    SetItemText(IDC_PAUSE, u"暂停");
  }
  // The button names what the next click does: with running 1 a click pauses and shows 继续, and
  // running becomes 0 for the click that continues.
  running = !running;
}

// 后台: the window gets out of the way and the batch goes on; Enter does the same.
void CDialogProcess::OnBackground() { ShowWindow(Handle(), SW_MINIMIZE); }

// 详细信息: what the batch has done so far, while it goes on.
void CDialogProcess::OnOK() {
  if (m_details || m_closing) return;
  // The dialog lives in this stack frame, so m_details must be null again before the return. Until
  // then ticks go on inside the nested loop and refresh its text.
  CDialogDetails details(Handle(), m_log.Text());
  m_details = &details;
  details.DoModal();
  m_details = nullptr;
}

void CDialogProcess::OnCancel() {
  if (m_inDriver) {
    m_cancelPending = true;  // done once the driver call returns
    return;
  }
  CancelBatch();
}

void CDialogProcess::CancelBatch() {
  m_cancelPending = false;
  KillTimer(Handle(), kPollTimer);
  KillTimer(Handle(), kCloseTimer);
  // Asked before Cancel, so that only a batch still under way is logged as cancelled.
  if (!m_driver.IsEnded()) m_log.Cancelled();
  m_driver.Cancel();
  if (m_details) m_details->EndDialog(IDCANCEL);
  EndDialog(IDCANCEL);
}

void CDialogProcess::RefreshDetails() {
  if (m_details) m_details->SetText(m_log.Text());
}

int CDialogProcess::ShowMessage(BatchMessage message, const std::u16string& title, MessageButtons buttons) {
  const char16_t* text = BatchMessageText(message);
  UINT type = buttons == MessageButtons::kYesNoCancel ? MB_YESNOCANCEL : MB_OK;
  int answer = ShowMessageBox(Handle(), text, title, type);
  m_log.Message(text, title, buttons, answer);
  RefreshDetails();
  return answer;
}

// The password is copied out whatever the result, even when a refused entry was followed by
// Cancel, so the caller must go by the result.
int CDialogProcess::AskFilePassword(CEncryptFile& container, std::u16string* password) {
  CDialogPwdCheck dialog(Handle(), u"ZelVOR 解密文件", &container);
  int result = static_cast<int>(dialog.DoModal());
  *password = dialog.password;
  if (result == IDC_SKIP) m_log.ContainerSkipped(dialog.fileName);
  return result;
}

int CDialogProcess::AskStrongFilePassword(const std::u16string& source, CContainerReader& reader,
                                          std::u16string* password) {
  CDialogPwdCheck dialog(Handle(), u"ZelVOR 解密文件", source, &reader);
  int result = static_cast<int>(dialog.DoModal());
  *password = dialog.password;
  if (result == IDC_SKIP) m_log.ContainerSkipped(dialog.fileName);
  return result;
}

// Each call is logged as the start of a file, so a title set for any other purpose would show up
// as one.
void CDialogProcess::SetTitle(const std::u16string& title) {
  CDialog::SetTitle(title);
  m_log.FileStarted(title);
  RefreshDetails();
}

void CDialogProcess::ShowProgress(const ProgressDisplay& display) {
  filePercentText = Number(display.filePercent);
  totalPercentText = Number(display.totalPercent);
  elapsedText = display.elapsedText;
  remainingText = display.remainingText;
  SendMessageW(fileProgress, PBM_SETPOS, display.filePercent, 0);
  SendMessageW(totalProgress, PBM_SETPOS, display.totalPercent, 0);
  DoDataExchange();
  // The total percentage's label reaches the bar's top edge: paint the label first, then the bar.
  UpdateWindow(Item(IDC_TOTAL_PERCENT));
  RedrawWindow(totalProgress, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
}

void CDialogProcess::PauseClock() { KillTimer(Handle(), kPollTimer); }

void CDialogProcess::ResumeClock() { SetTimer(Handle(), kPollTimer, kPollMs, nullptr); }

// Only leaves a note for OnTick, which closes the window after the driver call has returned and
// not in the middle of it.
void CDialogProcess::EndBatch() { m_batchEnded = true; }
