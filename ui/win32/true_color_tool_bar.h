#pragma once
// CTrueColorToolBar: a toolbar common control whose buttons come from a toolbar resource and
// whose images come from 24-bit bitmaps instead of the resource's 16-colour one. The image
// lists it makes are its own and are destroyed with it.
#include <windows.h>
#include <commctrl.h>

class CTrueColorToolBar {
 public:
  CTrueColorToolBar() = default;
  ~CTrueColorToolBar();
  CTrueColorToolBar(const CTrueColorToolBar&) = delete;
  CTrueColorToolBar& operator=(const CTrueColorToolBar&) = delete;

  // A flat toolbar with tooltips, a child of parent with the given control id.
  bool Create(HWND parent, int id);
  // Adds the buttons of a toolbar resource (its button size and command ids).
  bool LoadToolBar(int resourceId);
  // Normal and hot images, and disabled ones when disabledBitmap is not 0; 1 or 0.
  int LoadButtonImages(int buttonWidth, int normalBitmap, int hotBitmap, int disabledBitmap);
  // One image list (TB_SETIMAGELIST, TB_SETHOTIMAGELIST or TB_SETDISABLEDIMAGELIST) from a
  // bitmap of images side by side; its first stored pixel is the transparent colour. 1 or 0.
  int SetButtonImageList(UINT message, int bitmap, int buttonWidth);

  HWND Handle() const { return m_hwnd; }
  int Height() const;
  // The button position of a command, or -1.
  int CommandToIndex(int command) const;

 private:
  HWND m_hwnd = nullptr;
  HIMAGELIST m_imageLists[3] = {};  // normal, hot, disabled
};
