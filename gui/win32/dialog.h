#pragma once
// CDialog: a modal dialog made from a resource template, the base of every window of the
// program. The template holds the layout; a derived class fills and reads the controls and
// overrides the handlers it needs. Texts cross the boundary as UTF-16 (wchar_t is 16 bits).
#include <windows.h>

#include <string>

class CDialog {
 public:
  // module: where the template lives; null for the program's own file (a DLL passes its own).
  CDialog(int templateId, HWND parent, HINSTANCE module = nullptr)
      : m_templateId(templateId), m_parent(parent), m_module(module) {}
  virtual ~CDialog() = default;
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  // Runs the dialog's own message loop until EndDialog; returns the result, or -1 when the
  // dialog could not be made.
  virtual INT_PTR DoModal();
  void EndDialog(INT_PTR result);

  HWND Handle() const { return m_hwnd; }
  HWND Parent() const { return m_parent; }
  HWND Item(int id) const { return GetDlgItem(m_hwnd, id); }
  std::u16string GetItemText(int id) const;
  void SetItemText(int id, const std::u16string& text);
  void SetTitle(const std::u16string& title);

 protected:
  // Return TRUE to let the system give the focus to the first control.
  virtual BOOL OnInitDialog() { return TRUE; }
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  // Commands other than IDOK and IDCANCEL; true when handled.
  virtual bool OnCommand(int id, int code, HWND control) { return false; }
  virtual bool OnNotify(int id, NMHDR* header, LRESULT* result) { return false; }
  virtual bool OnTimer(UINT_PTR id) { return false; }
  // Any other message (WM_APP messages and the like); true when handled.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) { return false; }

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  bool DispatchCommand(WPARAM wParam, LPARAM lParam);

  int m_templateId;
  HWND m_parent;
  HINSTANCE m_module;
  HWND m_hwnd = nullptr;
};

// UTF-16 strings of the core as the system's wide strings, and back.
inline const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
inline const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
