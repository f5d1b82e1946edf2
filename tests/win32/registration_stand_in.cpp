// A stand-in for Tesmora.dll and ZelvorExtension.dll in tests of the install and uninstall
// verbs: registers nothing, but appends one line per call to registration.log in its own
// folder: the export called, the DLL's file name, the current folder and the command line of
// the process that loaded it (regsvr32.exe), separated by "|", in UTF-8.
#include <windows.h>

#include <string>

#include "tests/win32/polled_file.h"

namespace {

HMODULE g_module = nullptr;

std::wstring ModulePath() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(g_module, path, MAX_PATH);
  return path;
}

void Record(const wchar_t* call) {
  std::wstring path = ModulePath();
  size_t cut = path.rfind(L'\\');
  std::wstring folder = path.substr(0, cut);
  wchar_t current[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, current);
  std::wstring line = std::wstring(call) + L"|" + path.substr(cut + 1) + L"|" + current + L"|" + GetCommandLineW() + L"\n";
  int bytes = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), &utf8[0], bytes, nullptr, nullptr);
  HANDLE log = OpenPolledFile((folder + L"\\registration.log").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS);
  if (log == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(log, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
  CloseHandle(log);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_module = instance;
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllRegisterServer() {
  Record(L"DllRegisterServer");
  return S_OK;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllUnregisterServer() {
  Record(L"DllUnregisterServer");
  return S_OK;
}
