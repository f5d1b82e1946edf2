/*
 * Builds a toolbar control from a toolbar resource and gives it image lists cut from bitmaps.
 * Create has to come first, since the buttons and images are sent to its window. Buttons and
 * images are matched by position, so the bitmaps must hold their pictures in the order of the
 * resource's commands, separators left out. The object keeps one image list per button state and
 * lets the control drop a list before destroying it.
 */
#include "ui/win32/true_color_tool_bar.h"

#include <commctrl.h>

#include <vector>

namespace {

const LPCWSTR kToolBarResourceType = MAKEINTRESOURCEW(241);  // RT_TOOLBAR

// The layout of a toolbar resource (RT_TOOLBAR).
struct ToolBarResource {
  WORD version;
  WORD width;
  WORD height;
  // Entries in items, separators included; the array runs on past its one declared element.
  WORD count;
  WORD items[1];  // command ids; 0 is a separator
};

int ImageListSlot(UINT message) {
  switch (message) {
    case TB_SETIMAGELIST: return 0;
    case TB_SETHOTIMAGELIST: return 1;
    default: return 2;
  }
}

}  // namespace

CTrueColorToolBar::~CTrueColorToolBar() {
  // The window goes first, so that it never refers to a destroyed list. It may be gone already,
  // since a parent destroys its children.
  if (m_hwnd && IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
  for (HIMAGELIST& list : m_imageLists) {
    if (list) ImageList_Destroy(list);
    list = nullptr;
  }
}

bool CTrueColorToolBar::Create(HWND parent, int id) {
  m_hwnd = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                           WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_TOP | CCS_NODIVIDER |
                               CCS_NOPARENTALIGN,
                           0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
  if (!m_hwnd) return false;
  // Tells the control which TBBUTTON layout is used; it must be sent before buttons are added.
  SendMessageW(m_hwnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  return true;
}

bool CTrueColorToolBar::LoadToolBar(int resourceId) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resourceId), kToolBarResourceType);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  auto* resource = loaded ? static_cast<const ToolBarResource*>(LockResource(loaded)) : nullptr;
  if (!resource || resource->version != 1) return false;
  std::vector<TBBUTTON> buttons;
  for (int i = 0, image = 0; i < resource->count; ++i) {
    TBBUTTON button{};
    button.idCommand = resource->items[i];
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = button.idCommand ? BTNS_BUTTON : BTNS_SEP;
    // Separators take no image: ids 7, 0, 9 give the buttons 7 and 9 the images 0 and 1.
    button.iBitmap = button.idCommand ? image++ : 0;
    buttons.push_back(button);
  }
  SendMessageW(m_hwnd, TB_SETBITMAPSIZE, 0, MAKELPARAM(resource->width, resource->height));
  return SendMessageW(m_hwnd, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data())) != FALSE;
}

int CTrueColorToolBar::LoadButtonImages(int buttonWidth, int normalBitmap, int hotBitmap, int disabledBitmap) {
  // A failure stops here but leaves the lists set before it in place.
  if (!SetButtonImageList(TB_SETIMAGELIST, normalBitmap, buttonWidth)) return 0;
  if (!SetButtonImageList(TB_SETHOTIMAGELIST, hotBitmap, buttonWidth)) return 0;
  if (disabledBitmap && !SetButtonImageList(TB_SETDISABLEDIMAGELIST, disabledBitmap, buttonWidth)) return 0;
  return 1;
}

int CTrueColorToolBar::SetButtonImageList(UINT message, int bitmap, int buttonWidth) {
  auto* section = static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(bitmap), IMAGE_BITMAP,
                                                  0, 0, LR_CREATEDIBSECTION));
  if (!section) return 0;
  DIBSECTION dib{};
  // GetObjectW fills a whole DIBSECTION only for a bitmap with directly readable bits, which the
  // pixel read below needs. The width check guards the division.
  if (GetObjectW(section, sizeof dib, &dib) != sizeof dib || !dib.dsBm.bmBits || buttonWidth <= 0) {
    DeleteObject(section);
    return 0;
  }
  // In a bottom-up bitmap the first stored pixel is the bottom left corner of the picture.
  const auto* pixel = static_cast<const BYTE*>(dib.dsBm.bmBits);  // blue, green, red
  COLORREF transparent = RGB(pixel[2], pixel[1], pixel[0]);
  // A bitmap 160 pixels wide with 16 pixel buttons holds 10 images.
  int images = dib.dsBm.bmWidth / buttonWidth;
  HIMAGELIST list = ImageList_Create(buttonWidth, dib.dsBm.bmHeight, ILC_COLOR32 | ILC_MASK, images, 0);
  bool added = list && ImageList_AddMasked(list, section, transparent) >= 0;
  DeleteObject(section);  // the image list holds a copy
  if (!added) {
    if (list) ImageList_Destroy(list);
    return 0;
  }
  HIMAGELIST& slot = m_imageLists[ImageListSlot(message)];
  // The control gets the new list before the old one is destroyed, so it never holds a dead
  // handle.
  SendMessageW(m_hwnd, message, 0, reinterpret_cast<LPARAM>(list));
  if (slot) ImageList_Destroy(slot);
  slot = list;
  return 1;
}

int CTrueColorToolBar::Height() const {
  if (!m_hwnd) return 0;
  DWORD size = static_cast<DWORD>(SendMessageW(m_hwnd, TB_GETBUTTONSIZE, 0, 0));
  // The high word is the button height; 22 gives 26.
  return HIWORD(size) + 4;
}

int CTrueColorToolBar::CommandToIndex(int command) const {
  return static_cast<int>(SendMessageW(m_hwnd, TB_COMMANDTOINDEX, command, 0));
}
