/*
 * Registers the plug-in DLL for as long as a CRegisteredPlugin lives, runs COM and the media
 * framework, and opens URLs through the system resolver. CMediaFramework has to be started before
 * OpenByUrl is called. OpenByUrl blocks its thread until the open ends, so a password dialog must
 * be answered from another thread, which finds it by polling the top-level windows.
 */
#include "tests/player/win32/player_client.h"

#include <mfapi.h>

#include "tests/win32/dialog_driver.h"

namespace player_test {

namespace {

const std::u16string kDialogTitle = u"ZelVOR";

using Export = HRESULT(WINAPI*)();

HRESULT CallExport(HMODULE module, const char* name) {
  auto function = reinterpret_cast<Export>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  // A missing export gives E_NOTIMPL, so callers that compare with S_OK see it as a failure.
  return function != nullptr ? function() : E_NOTIMPL;
}

// EnumWindows goes on while this returns TRUE and stops at the first match on FALSE. The process
// check keeps out a dialog of the same title in another running program.
BOOL CALLBACK TakePluginDialog(HWND window, LPARAM found) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t className[32] = {};
  GetClassNameW(window, className, 32);
  if (process != GetCurrentProcessId() || wcscmp(className, L"#32770") != 0 || !IsWindowVisible(window) ||
      gui_test::WindowText(window) != kDialogTitle)
    return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

}  // namespace

std::u16string TesmoraPath() { return TESMORA_DLL; }

CRegisteredPlugin::CRegisteredPlugin() {
  m_module = LoadLibraryW(reinterpret_cast<const wchar_t*>(TesmoraPath().c_str()));
  m_registered = m_module != nullptr && CallExport(m_module, "DllRegisterServer") == S_OK;
}

CRegisteredPlugin::~CRegisteredPlugin() {
  if (m_registered) CallExport(m_module, "DllUnregisterServer");
}

HRESULT CRegisteredPlugin::WaitUntilUnloadable() const {
  HRESULT answer = E_FAIL;
  // Each poll overwrites answer, so after a timeout the caller gets the DLL's last reply, such as
  // S_FALSE.
  gui_test::WaitUntil([&] { return (answer = CallExport(m_module, "DllCanUnloadNow")) == S_OK; }, gui_test::kWaitMs);
  return answer;
}

CMediaFramework::CMediaFramework() {
  m_started = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) && SUCCEEDED(MFStartup(MF_VERSION));
}

CMediaFramework::~CMediaFramework() {
  MFShutdown();
  CoUninitialize();
}

HWND FindPluginDialog() {
  HWND found = nullptr;
  EnumWindows(TakePluginDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND WaitForPluginDialog(int timeoutMs) {
  HWND found = nullptr;
  gui_test::WaitUntil([&] { return (found = FindPluginDialog()) != nullptr; }, timeoutMs);
  return found;
}

DWORD WindowThread(HWND window) { return GetWindowThreadProcessId(window, nullptr); }

HRESULT OpenByUrl(const std::u16string& url, Microsoft::WRL::ComPtr<IUnknown>* object) {
  Microsoft::WRL::ComPtr<IMFSourceResolver> resolver;
  HRESULT result = MFCreateSourceResolver(&resolver);
  if (FAILED(result)) return result;
  MF_OBJECT_TYPE type = MF_OBJECT_INVALID;
  // ReleaseAndGetAddressOf lets go of what the caller's pointer held before the new object is
  // stored.
  return resolver->CreateObjectFromURL(reinterpret_cast<const wchar_t*>(url.c_str()),
                                       MF_RESOLUTION_MEDIASOURCE | MF_RESOLUTION_READ, nullptr, &type,
                                       object->ReleaseAndGetAddressOf());
}

}  // namespace player_test
