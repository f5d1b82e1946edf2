// zelvor.exe: the whole run is the application's start-up.
#include <windows.h>

#include "app/win32/zelvor_app.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  theApp.InitInstance();
  return 0;
}
