#pragma once
// CDialogProcess is the window in which a batch runs: the kind of files and the action, the
// current file's and the whole batch's percentage, elapsed and remaining time, pause and
// continue, cancel. Its other half, CBatchDriver, takes the files through jobs; the dialog
// answers the driver's questions with message boxes and the container-password dialog, and
// polls it on timer 1 (50 ms until the first file change or continue, then 500 ms).
//
// Every way of closing while a job runs (取消, Esc, the close box) cancels through the
// driver, which stops the worker and deletes the partial output. 后台 minimises the window and
// lets the batch go on; 详细信息 shows what the batch has done so far.
#include <string>

#include "gui/win32/dialog.h"
#include "batch/batch_driver.h"
#include "batch/batch_log.h"

class CDialogDetails;

class CDialogProcess : public CDialog, private CBatchFrontEnd {
 public:
  explicit CDialogProcess(HWND parent = nullptr);
  ~CDialogProcess() override;
  // IDOK when the batch ended by itself (last file, a question answered Cancel, a failure),
  // IDCANCEL when the user cancelled it.
  INT_PTR DoModal() override;

  const CZelvorArgs* args = nullptr;  // set before DoModal; not owned

  std::u16string kindText;
  std::u16string actionText;
  std::u16string filePercentText = u"0";
  std::u16string totalPercentText = u"0";
  std::u16string elapsedText;
  std::u16string remainingText;
  HWND fileProgress = nullptr;
  HWND totalProgress = nullptr;
  int running = 1;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnTimer(UINT_PTR id) override;

 private:
  // CBatchFrontEnd
  int ShowMessage(BatchMessage message, const std::u16string& title, MessageButtons buttons) override;
  int AskFilePassword(CEncryptFile& container, std::u16string* password) override;
  int AskStrongFilePassword(const std::u16string& source, CContainerReader& reader, std::u16string* password) override;
  void SetTitle(const std::u16string& title) override;
  void ShowProgress(const ProgressDisplay& display) override;
  void PauseClock() override;
  void ResumeClock() override;
  void EndBatch() override;

  void DoDataExchange();
  void OnPauseContinue();
  void OnBackground();
  void OnTick();
  void CancelBatch();
  void CloseAfterBatch();
  void RefreshDetails();

  CBatchDriver m_driver{this};
  CBatchLog m_log;
  CDialogDetails* m_details = nullptr;  // while 详细信息 is open
  bool m_inDriver = false;              // a driver call is under way (it may run a nested loop)
  bool m_cancelPending = false;         // cancel asked for during a driver call
  bool m_batchEnded = false;
  bool m_closing = false;               // the batch is over; the window closes shortly
};
