/*
 * Builds the main window and routes its messages. OnInitDialog creates the bars, lays them out and
 * fills the list. It sets initialized last, which lets later size changes redo the layout, and may
 * then start a timer for the command given at start-up. Afterwards OnCommand, OnNotify and
 * OnMessage pass events to handlers, and a false return leaves the event to the caller.
 * LeftOverRect supplies the list's area to both the layout and the column widths, so the two
 * agree.
 */
#include "ui/win32/zelvor_dlg.h"

#include <commctrl.h>
#include <shellapi.h>

#include "gui/resources/resource.h"
#include "ui/win32/about_dlg.h"

namespace {

constexpr int kToolBarId = 0xE800;
constexpr int kStatusBarId = 0xE801;
constexpr int kButtonSize = 48;
constexpr int kIndicatorWidth = 50;  // each of the Caps Lock, Num Lock and Scroll Lock panes
constexpr UINT_PTR kStartupTimer = 1;
constexpr UINT kStartupDelayMs = 30;

// Indexed by button position on the toolbar, so the order must match the buttons and the bound of
// 4 in OnToolTipText must match the length.
const char16_t* const kToolTips[] = {u"添加文件", u"加密文件", u"解密文件", u"修改密码"};

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

}  // namespace

CZelvorDlg::CZelvorDlg(HWND parent) : CDialog(IDD_ZELVOR_DIALOG, parent) {
  // LoadIconW returns a shared icon, which must not be destroyed here.
  icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_ZELVOR));
}

CZelvorDlg::~CZelvorDlg() = default;

BOOL CZelvorDlg::OnInitDialog() {
  wchar_t about[64] = {};
  if (LoadStringW(GetModuleHandleW(nullptr), IDS_ABOUTBOX, about, 64) > 0) {
    // With FALSE this is the window's own copy of the system menu, so the added entries don't show
    // up in other windows.
    HMENU systemMenu = GetSystemMenu(Handle(), FALSE);
    AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(systemMenu, MF_STRING, IDM_ABOUTBOX, about);
  }
  mainMenu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAIN_MENU));
  // A menu bar takes height from the client area, so it is attached before anything is measured.
  // Windows destroys an attached menu together with its window.
  SetMenu(Handle(), mainMenu);
  HANDLE smallIcon = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_ZELVOR), IMAGE_ICON,
                                GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED);
  SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon ? smallIcon : icon));
  if (!CreateBars()) return TRUE;  // the window opens all the same, without list or layout
  LayoutBars();
  AttachSystemImageLists();
  InsertColumns();
  list.EnableFullRowSelect();
  AddRequestRows();
  RECT window{};
  GetWindowRect(Handle(), &window);
  // Centres on the primary screen: 1920 wide with an 800 wide window gives x = 560. SWP_NOSIZE
  // makes the two zero sizes ignored.
  SetWindowPos(Handle(), HWND_TOPMOST, (GetSystemMetrics(SM_CXSCREEN) - Width(window)) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - Height(window)) / 2, 0, 0, SWP_NOSIZE);
  SetFocus(Handle());
  initialized = 1;
  // The timer message is dispatched after this method has returned, so the verb's command, which
  // may show dialogs or end the window, doesn't run in the middle of initialization.
  if (args && args->verb != 0) SetTimer(Handle(), kStartupTimer, kStartupDelayMs, nullptr);
  return TRUE;
}

// The toolbar (four true-colour buttons with tooltips) and the status bar (a stretching pane
// and three indicator panes that stay blank).
bool CZelvorDlg::CreateBars() {
  list.Attach(Item(IDC_FILE_LIST));
  list.ShowTextsOf(&fileList);
  if (!toolBar.Create(Handle(), kToolBarId) || !toolBar.LoadToolBar(IDR_TOOLBAR) ||
      !toolBar.LoadButtonImages(kButtonSize, IDB_TOOLBAR, IDB_TOOLBAR, IDB_TOOLBAR_DISABLED)) {
    return false;
  }
  SendMessageW(toolBar.Handle(), TB_AUTOSIZE, 0, 0);
  // The zero position and size are fine because a status bar sizes itself. For a child window the
  // menu argument carries the control id.
  statusBar = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | CCS_BOTTOM, 0, 0, 0, 0, Handle(),
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusBarId)),
                              GetModuleHandleW(nullptr), nullptr);
  return statusBar != nullptr;
}

// The client area less the toolbar along the top and the status bar along the bottom.
RECT CZelvorDlg::LeftOverRect() const {
  RECT client{};
  GetClientRect(Handle(), &client);
  RECT status{};
  // These are screen coordinates, but only the height is used, so no conversion is needed.
  GetWindowRect(statusBar, &status);
  client.top += toolBar.Height();
  client.bottom -= Height(status);
  // With a client height of 50, a toolbar of 60 and a status bar of 22, top is 60 and bottom 28;
  // the clamp gives a height of 0 instead of -32.
  if (client.bottom < client.top) client.bottom = client.top;
  return client;
}

void CZelvorDlg::LayoutBars() {
  RECT client{};
  GetClientRect(Handle(), &client);
  RECT rest = LeftOverRect();
  RECT status{};
  GetWindowRect(statusBar, &status);
  MoveWindow(toolBar.Handle(), 0, 0, Width(client), toolBar.Height(), TRUE);
  MoveWindow(list.Handle(), rest.left, rest.top, Width(rest), Height(rest), TRUE);
  MoveWindow(statusBar, 0, rest.bottom, Width(client), Height(status), TRUE);
  int width = Width(client);
  // Right edges of the panes: a width of 800 gives 650, 700 and 750, and -1 runs the last pane to
  // the window's edge.
  int parts[4] = {width - 3 * kIndicatorWidth, width - 2 * kIndicatorWidth, width - kIndicatorWidth, -1};
  SendMessageW(statusBar, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(parts));
}

// The window has no sizing border: sizes change by maximizing, restoring and minimizing.
void CZelvorDlg::OnSize(UINT type, int cx, int cy) {
  // Size messages can arrive before the bars and columns exist; initialized also stays 0 when
  // CreateBars fails.
  if (!initialized) return;
  LayoutBars();
  list.SetColumnWidths(Width(LeftOverRect()));
}

bool CZelvorDlg::OnSysCommand(UINT id, LPARAM lParam) {
  // Windows uses the low four bits of a system command internally, so they are masked off before
  // comparing. Other commands, such as move or close, return false and keep their default
  // handling.
  if ((id & 0xFFF0) != IDM_ABOUTBOX) return false;
  OnAbout();
  return true;
}

void CZelvorDlg::OnAbout() { CAboutDlg(Handle()).DoModal(); }

// Minimized, the window draws its icon centred; otherwise the dialog paints itself.
bool CZelvorDlg::OnPaint() {
  if (!IsIconic(Handle())) return false;
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(Handle(), &paint);
  SendMessageW(Handle(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client{};
  GetClientRect(Handle(), &client);
  // The + 1 rounds an odd gap up: a gap of 5 pixels puts the icon at 3.
  int x = (Width(client) - GetSystemMetrics(SM_CXICON) + 1) / 2;
  int y = (Height(client) - GetSystemMetrics(SM_CYICON) + 1) / 2;
  DrawIcon(dc, x, y, icon);
  EndPaint(Handle(), &paint);
  return true;
}

LRESULT CZelvorDlg::OnToolTipText(int id, NMHDR* notification) {
  int position = toolBar.CommandToIndex(id);
  if (position >= 0 && position < 4) tipText = kToolTips[position];
  // The tooltip reads this pointer after the handler has returned, so the text sits in a member; a
  // local string would be gone by then.
  reinterpret_cast<NMTTDISPINFOW*>(notification)->lpszText = const_cast<wchar_t*>(Wide(tipText));
  return 1;
}

bool CZelvorDlg::OnCommand(int id, int code, HWND control) {
  switch (id) {
    case IDM_ABOUTBOX: OnAbout(); return true;
    case ID_ADD_FILES: OnAddFiles(); return true;
    case ID_ADD_CONTAINERS: OnAddContainers(); return true;
    case ID_ADD_FOLDER: OnAddFolder(); return true;
    case ID_SELECT_ALL: OnSelectAll(); return true;
    case ID_DELETE: OnDelete(); return true;
    case ID_DELETE_ALL: OnDeleteAll(); return true;
    case ID_ENCRYPT: OnEncrypt(); return true;
    case ID_DECRYPT: OnDecrypt(); return true;
    case ID_CHANGE_PASSWORD: OnChangePassword(); return true;
    case ID_REPAIR_REGISTRATION: OnRepairRegistration(); return true;
    case ID_DEFAULT_PLAYER: OnSetDefaultPlayer(); return true;
    default: return false;  // "查看" and "选项" among them: they do nothing
  }
}

bool CZelvorDlg::OnNotify(int id, NMHDR* header, LRESULT* result) {
  if (id == IDC_FILE_LIST && header->code == LVN_GETDISPINFOW) {
    // The list asks for cell contents when it needs to draw them, so this runs often and should
    // stay quick.
    list.FillDisplayInfo(reinterpret_cast<NMLVDISPINFOW*>(header));
    *result = 0;
    return true;
  }
  if (id == IDC_FILE_LIST && header->code == NM_RCLICK) {
    OnListRightClick();
    *result = 0;
    return true;
  }
  // No check against a control id here: for a tooltip the id names the tool, which OnToolTipText
  // turns into a button position.
  if (header->code == TTN_GETDISPINFOW) {
    *result = OnToolTipText(id, header);
    return true;
  }
  return false;
}

bool CZelvorDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_SYSCOMMAND:
      return OnSysCommand(static_cast<UINT>(wParam), lParam);
    case WM_PAINT:
      return OnPaint();
    case WM_QUERYDRAGICON:
      *result = reinterpret_cast<LRESULT>(OnQueryDragIcon());
      return true;
    case WM_SIZE:
      OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      return false;  // and the default handling
    case WM_DROPFILES:
      // OnDropFiles releases the drop handle itself with DragFinish, so it must not be used after
      // this call.
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return true;
    default:
      return false;
  }
}
