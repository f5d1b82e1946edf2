#pragma once
// CPathDialog: the folder picker. The shell's browse-for-folder dialog with an edit box of our
// own (id 14148) above the folder tree, in which the folder can be typed; OK checks the text
// with ValidateFolder, which may offer to create a missing folder.
#include <windows.h>
#include <shlobj.h>

#include <string>

class CPathDialog;

// Subclasses the browse dialog while it is open: takes its OK and the edit box's changes.
class CPathDialogSub {
 public:
  explicit CPathDialogSub(CPathDialog* owner) : m_owner(owner) {}
  ~CPathDialogSub();
  bool Attach(HWND dialog);
  void Detach();

 private:
  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                       DWORD_PTR data);
  bool OnCommand(WPARAM wParam);
  void OnOK();
  void OnEditChange();

  CPathDialog* m_owner;
  HWND m_hwnd = nullptr;
};

class CPathDialog {
 public:
  static constexpr int kEditId = 14148;
  static constexpr int kTreeId = 14145;
  static constexpr int kStatusTextId = 14147;
  static constexpr size_t kPathUnits = 260;

  CPathDialog(const std::u16string& caption, const std::u16string& title, const std::u16string& initialPath,
              HWND parent);
  virtual ~CPathDialog() = default;
  CPathDialog(const CPathDialog&) = delete;
  CPathDialog& operator=(const CPathDialog&) = delete;

  // 1 when a folder was accepted, -1 otherwise.
  virtual INT_PTR DoModal();
  std::u16string GetPathName() const { return path; }

  std::u16string caption;
  std::u16string title;
  std::u16string initialPath;
  std::u16string path;
  HWND dialogWindow = nullptr;
  HWND owner = nullptr;
  int confirmed = 0;

 private:
  friend class CPathDialogSub;
  static int CALLBACK BrowseCallback(HWND hwnd, UINT message, LPARAM lParam, LPARAM data);
  void OnInitialized(HWND dialog);
  void OnSelectionChanged(LPCITEMIDLIST item);
  void CreateEditBox();
  void CenterOnScreen();
  void EnableOK(bool enable);

  CPathDialogSub subclass{this};
};
