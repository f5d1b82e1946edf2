/*
 * Holds the DLL's handle, bitmap and program path in globals from attach to detach, and starts the
 * program through the shell. AttachExtensionModule must run first, since the path is worked out
 * from the handle it stores.
 */
#include "shellext/win32/extension_module.h"

#include <shellapi.h>

#include "com/win32/registrar.h"
#include "shellext/win32/resource.h"

namespace {

HMODULE g_module = nullptr;
HBITMAP g_menuBitmap = nullptr;
std::u16string g_mainProgramPath;

const wchar_t kNotFound[] = L"未找到Zelvor主程序，请重新安装";

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

}  // namespace

void AttachExtensionModule(HMODULE module) {
  g_module = module;
  // Needs g_module, set just above. A failure here is not final: LaunchMainProgram tries again.
  LocateMainProgram();
  g_menuBitmap = LoadBitmapW(module, MAKEINTRESOURCEW(IDB_MENU));
}

void DetachExtensionModule(bool unloading) {
  // Explorer loads and frees extensions again and again: give the bitmap back each time. At
  // process exit the system takes it back by itself.
  if (unloading && g_menuBitmap != nullptr) DeleteObject(g_menuBitmap);
  g_menuBitmap = nullptr;
  // Swapping with an empty temporary gives the buffer back at once, which clear() need not do.
  std::u16string().swap(g_mainProgramPath);
}

HMODULE ExtensionModule() { return g_module; }

HBITMAP MenuBitmap() { return g_menuBitmap; }

bool LocateMainProgram() {
  if (!g_mainProgramPath.empty()) return true;
  std::u16string own = ModulePath(g_module);
  size_t slash = own.rfind(u'\\');
  if (slash == std::u16string::npos) return false;
  // slash + 1 keeps the backslash: "C:\z\x.dll" gives "C:\z\zelvor.exe".
  g_mainProgramPath = own.substr(0, slash + 1) + u"zelvor.exe";
  return true;
}

const std::u16string& MainProgramPath() { return g_mainProgramPath; }

void LaunchMainProgram(HWND owner, const std::u16string& commandLine) {
  if (!LocateMainProgram()) {
    MessageBoxW(owner, kNotFound, L"Zelvor", MB_OK | MB_ICONWARNING);
    return;
  }
  HINSTANCE started = ShellExecuteW(owner, L"open", Wide(g_mainProgramPath), Wide(commandLine), nullptr, SW_SHOW);
  // ShellExecuteW reports success with a value above 32; the others are error codes.
  if (reinterpret_cast<INT_PTR>(started) <= 32) MessageBoxW(owner, kNotFound, Wide(g_mainProgramPath), MB_OK | MB_ICONWARNING);
}
