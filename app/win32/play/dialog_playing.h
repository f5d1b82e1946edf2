#pragma once
// CDialogPlaying, the small window zelvor.exe play shows while it serves: "正在播放" with the
// names served, the link (selectable, with 复制链接), a note on the player and 停止. It ends
// on 停止, on closing, or when the idle watch says the player is gone and nothing asks any more.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/play/idle_watch.h"
#include "gui/win32/dialog.h"

class CHttpServer;
class CPlayedContainers;

class CDialogPlaying : public CDialog {
 public:
  struct Serving {
    const CHttpServer* server = nullptr;
    const CPlayedContainers* played = nullptr;
    HANDLE player = nullptr;  // the started player, watched for its end; null: none to watch
    std::u16string link;
    std::u16string note;
    int64_t idleMs = 30000;
  };
  explicit CDialogPlaying(const Serving& serving);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}  // Enter in the link box stops nothing
  bool OnCommand(int id, int code, HWND control) override;
  bool OnTimer(UINT_PTR id) override;

 private:
  void CopyLink();

  Serving m_serving;
  CIdleWatch m_idle;
  uint64_t m_seenAccepted = 0;
  uint64_t m_seenReads = 0;
};
