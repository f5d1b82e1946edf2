#pragma once
// The window that owns the password dialog: the player's active window.
#include <windows.h>

// The foreground window when it belongs to this process, else this process's topmost visible
// and enabled top-level window on another thread; null when there is none. A window whose
// thread does not answer within two seconds is not used: a player waiting for the open on its
// window thread could not let the dialog disable its window, and both would hang.
HWND FindPlayerWindow();
