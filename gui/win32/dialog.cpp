#include "gui/win32/dialog.h"

#include <commctrl.h>

#include <vector>

#include "crypto/password_keys.h"

namespace {

// Progress bars and the other common controls must be registered before a template uses them.
void RegisterCommonControlsOnce() {
  static const bool registered = [] {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    return InitCommonControlsEx(&controls) != FALSE;
  }();
  (void)registered;
}

}  // namespace

INT_PTR CDialog::DoModal() {
  RegisterCommonControlsOnce();
  return DialogBoxParamW(m_module ? m_module : GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_templateId), m_parent, DialogProc,
                         reinterpret_cast<LPARAM>(this));
}

void CDialog::EndDialog(INT_PTR result) {
  if (m_hwnd) ::EndDialog(m_hwnd, result);
}

// The text goes through a buffer of our own that is wiped afterwards: it may be a password.
std::u16string CDialog::GetItemText(int id) const {
  HWND item = Item(id);
  int length = item ? GetWindowTextLengthW(item) : 0;
  if (length <= 0) return std::u16string();
  std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
  int copied = GetWindowTextW(item, buffer.data(), length + 1);
  std::u16string text(reinterpret_cast<const char16_t*>(buffer.data()), static_cast<size_t>(copied));
  SecureWipe(buffer.data(), buffer.size() * sizeof(wchar_t));
  return text;
}

void CDialog::SetItemText(int id, const std::u16string& text) { SetDlgItemTextW(m_hwnd, id, Wide(text)); }

void CDialog::SetTitle(const std::u16string& title) { SetWindowTextW(m_hwnd, Wide(title)); }

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CDialog* self;
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<CDialog*>(lParam);
    SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    self->m_hwnd = hwnd;
  } else {
    self = reinterpret_cast<CDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  }
  if (!self) return FALSE;
  INT_PTR handled = self->Dispatch(message, wParam, lParam);
  if (message == WM_NCDESTROY) self->m_hwnd = nullptr;
  return handled;
}

INT_PTR CDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_COMMAND:
      return DispatchCommand(wParam, lParam);
    case WM_NOTIFY: {
      LRESULT result = 0;
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (!OnNotify(static_cast<int>(header->idFrom), header, &result)) return FALSE;
      SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, result);
      return TRUE;
    }
    case WM_TIMER:
      return OnTimer(wParam);
    default: {
      LRESULT result = 0;
      if (!OnMessage(message, wParam, lParam, &result)) return FALSE;
      // These few messages take their result from the dialog procedure's return value.
      if (message == WM_QUERYDRAGICON || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)) {
        return static_cast<INT_PTR>(result);
      }
      SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, result);
      return TRUE;
    }
  }
}

// IDOK comes from the default button and Enter; IDCANCEL from Esc and the close box too.
bool CDialog::DispatchCommand(WPARAM wParam, LPARAM lParam) {
  int id = LOWORD(wParam);
  int code = HIWORD(wParam);
  if (id == IDOK && code == BN_CLICKED) {
    OnOK();
    return true;
  }
  if (id == IDCANCEL && code == BN_CLICKED) {
    OnCancel();
    return true;
  }
  return OnCommand(id, code, reinterpret_cast<HWND>(lParam));
}
