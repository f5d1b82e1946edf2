#pragma once
// What ZelvorExtension.dll keeps for as long as it is loaded: its own module handle, the menu
// bitmap and the path of zelvor.exe beside it; and the start of zelvor.exe. Set up and torn
// down by the DLL's entry point (dll_exports.cpp).
#include <windows.h>

#include <string>

void AttachExtensionModule(HMODULE module);
// unloading: true when the DLL is freed while the process goes on.
void DetachExtensionModule(bool unloading);

HMODULE ExtensionModule();
HBITMAP MenuBitmap();

// Whether zelvor.exe's path is known, working it out on the first call: the DLL's own folder
// and "zelvor.exe".
bool LocateMainProgram();
const std::u16string& MainProgramPath();

// Starts zelvor.exe with commandLine through the shell. When its path is unknown or the shell
// cannot start it, warns "未找到Zelvor主程序，请重新安装" in a box owned by owner, captioned
// with zelvor.exe's full path when it is known.
void LaunchMainProgram(HWND owner, const std::u16string& commandLine);
