/*
 * Runs the shell's folder browser with an added edit box whose text is the answer. A tree
 * selection is written into the box, the box's change notification copies its text to path and
 * switches OK, and the subclass takes the OK click, so OK closes the dialog only once
 * ValidateFolder accepts the text. The dialog object owns the subclass, which reports back through
 * path and confirmed. The setup waits for the shell's callback, because the window does not exist
 * before that.
 */
#include "ui/win32/path_dialog.h"

#include <commctrl.h>

#include <vector>

#include "gui/win32/dialog.h"
#include "gui/win32/message_box.h"
#include "ui/folder_check.h"

namespace {

std::u16string TextOf(HWND window, size_t maxUnits) {
  // One unit more than the limit leaves room for the closing NUL.
  std::vector<wchar_t> text(maxUnits + 1, L'\0');
  GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  return reinterpret_cast<const char16_t*>(text.data());
}

// ValidateFolder's questions as message boxes over the browse dialog, with the program's name.
class CPickerPrompts : public FolderPrompts {
 public:
  explicit CPickerPrompts(HWND owner) : m_owner(owner) {}
  bool AskYesNo(const std::u16string& question) override {
    return ShowMessageBox(m_owner, question, MB_YESNO | MB_ICONQUESTION) == IDYES;
  }
  void Warn(const std::u16string& text) override { ShowMessageBox(m_owner, text, MB_OK | MB_ICONWARNING); }

 private:
  HWND m_owner;
};

}  // namespace

CPathDialog::CPathDialog(const std::u16string& caption, const std::u16string& title,
                         const std::u16string& initialPath, HWND parent)
    : caption(caption), title(title), initialPath(initialPath) {
  HWND start = parent ? parent : GetActiveWindow();
  // Climbs to the outermost owner, so the browse dialog is modal to the main window even when
  // parent is a dialog. Without parent the thread's active window is the start; with neither there
  // is no owner.
  owner = start ? GetAncestor(start, GA_ROOTOWNER) : nullptr;
}

INT_PTR CPathDialog::DoModal() {
  IMalloc* allocator = nullptr;
  if (FAILED(SHGetMalloc(&allocator)) || !allocator) return -1;
  // Reset for each run, or a cancel after an earlier accepted folder would still return 1.
  confirmed = 0;
  BROWSEINFOW browse{};
  browse.hwndOwner = owner;
  browse.lpszTitle = title.empty() ? nullptr : Wide(title);
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
  browse.lpfn = BrowseCallback;
  // The shell hands this pointer back as data in each callback, which is how the static function
  // finds its object.
  browse.lParam = reinterpret_cast<LPARAM>(this);
  // The result is what OK accepted into path, not the shell's selection.
  if (LPITEMIDLIST chosen = SHBrowseForFolderW(&browse)) allocator->Free(chosen);
  // Normally WM_NCDESTROY has removed the subclass already, and Detach then does nothing.
  subclass.Detach();
  dialogWindow = nullptr;
  allocator->Release();
  return confirmed == 1 ? 1 : -1;
}

int CALLBACK CPathDialog::BrowseCallback(HWND hwnd, UINT message, LPARAM lParam, LPARAM data) {
  auto* self = reinterpret_cast<CPathDialog*>(data);
  if (message == BFFM_INITIALIZED) self->OnInitialized(hwnd);
  if (message == BFFM_SELCHANGED) self->OnSelectionChanged(reinterpret_cast<LPCITEMIDLIST>(lParam));
  return 0;
}

void CPathDialog::OnInitialized(HWND dialog) {
  dialogWindow = dialog;
  if (!caption.empty()) SetWindowTextW(dialog, Wide(caption));
  // The subclass and the edit box must be in place before the start folder is selected below: that
  // selection comes back as BFFM_SELCHANGED and fills the box, whose EN_CHANGE then sets path.
  subclass.Attach(dialog);
  ShowWindow(GetDlgItem(dialog, kStatusTextId), SW_HIDE);
  CreateEditBox();
  std::u16string start = initialPath;
  if (start.empty()) {
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    start = reinterpret_cast<const char16_t*>(current);
  }
  // TRUE says that the last argument is a path string, not an item list.
  SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(Wide(start)));
  CenterOnScreen();
}

// Spans the tree's width, from 27 to 4 pixels above it.
void CPathDialog::CreateEditBox() {
  RECT tree{};
  GetWindowRect(GetDlgItem(dialogWindow, kTreeId), &tree);
  // Converts from screen to dialog coordinates; the count of 2 treats the rectangle as its two
  // corner points.
  MapWindowPoints(nullptr, dialogWindow, reinterpret_cast<POINT*>(&tree), 2);
  HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, tree.left, tree.top - 27,
                              tree.right - tree.left, 23, dialogWindow,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), GetModuleHandleW(nullptr),
                              nullptr);
  // 259 units, the same limit TextOf is given when the box is read.
  SendMessageW(edit, EM_LIMITTEXT, kPathUnits - 1, 0);
  SendMessageW(edit, WM_SETFONT, SendMessageW(dialogWindow, WM_GETFONT, 0, 0), TRUE);
  ShowWindow(edit, SW_SHOW);
}

void CPathDialog::CenterOnScreen() {
  RECT bounds{};
  GetWindowRect(dialogWindow, &bounds);
  int width = bounds.right - bounds.left;
  int height = bounds.bottom - bounds.top;
  // Centers on the primary screen: a 400 pixel wide dialog on a 1920 pixel wide screen starts at
  // 760.
  SetWindowPos(dialogWindow, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
}

void CPathDialog::EnableOK(bool enable) { SendMessageW(dialogWindow, BFFM_ENABLEOK, 0, enable ? 1 : 0); }

// A folder without a drive path (a network or virtual folder) cannot be taken.
void CPathDialog::OnSelectionChanged(LPCITEMIDLIST item) {
  wchar_t chosen[MAX_PATH] = {};
  // C:\Data passes by its colon; \\server\share fails, as its second unit is a backslash.
  bool drivePath = item && SHGetPathFromIDListW(item, chosen) && chosen[0] && chosen[1] == L':';
  if (!drivePath) chosen[0] = L'\0';
  EnableOK(drivePath);
  SendMessageW(dialogWindow, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(chosen));
  // Setting the text raises EN_CHANGE, so OnEditChange updates path and sets OK once more, by
  // whether the text is empty.
  SetDlgItemTextW(dialogWindow, kEditId, chosen);
}

CPathDialogSub::~CPathDialogSub() { Detach(); }

bool CPathDialogSub::Attach(HWND dialog) {
  m_hwnd = dialog;
  return SetWindowSubclass(dialog, SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this)) != FALSE;
}

void CPathDialogSub::Detach() {
  // The procedure and the id 1 must be the pair used in Attach, or nothing is removed.
  if (m_hwnd && IsWindow(m_hwnd)) RemoveWindowSubclass(m_hwnd, SubclassProc, 1);
  m_hwnd = nullptr;
}

LRESULT CALLBACK CPathDialogSub::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                              DWORD_PTR data) {
  auto* self = reinterpret_cast<CPathDialogSub*>(data);
  // A handled OK is not passed on, which keeps the shell from closing the dialog itself. OnCommand
  // returns false for EN_CHANGE, so that still reaches the shell.
  if (message == WM_COMMAND && self->OnCommand(wParam)) return 0;
  // The window's last message: the subclass must be off before the window is gone, and the cleared
  // handle stops a later Detach. The message itself still goes down the chain.
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, SubclassProc, id);
    self->m_hwnd = nullptr;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

bool CPathDialogSub::OnCommand(WPARAM wParam) {
  if (LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED) {
    OnOK();
    return true;
  }
  if (LOWORD(wParam) == CPathDialog::kEditId && HIWORD(wParam) == EN_CHANGE) OnEditChange();
  return false;
}

void CPathDialogSub::OnEditChange() {
  m_owner->path = TextOf(GetDlgItem(m_hwnd, CPathDialog::kEditId), CPathDialog::kPathUnits - 1);
  m_owner->EnableOK(!m_owner->path.empty());
}

void CPathDialogSub::OnOK() {
  HWND edit = GetDlgItem(m_hwnd, CPathDialog::kEditId);
  m_owner->path = TextOf(edit, CPathDialog::kPathUnits - 1);
  CPickerPrompts prompts(m_hwnd);
  if (ValidateFolder(m_owner->path, prompts) != 0) {
    // The dialog stays open with the refused text in the box, ready to be corrected.
    SetFocus(edit);
    return;
  }
  m_owner->confirmed = 1;
  // The shell never sees this click, so the dialog has to be ended here.
  EndDialog(m_hwnd, IDOK);
}
