#pragma once
// What the player plug-in's tests share: Tesmora.dll loaded from the build and registered for
// the test's run, a media framework started on the test's thread, the password dialog found
// wherever in the process it shows, and the system resolver asked to open a URL.
#include <windows.h>
#include <mfidl.h>
#include <wrl/client.h>

#include <string>

namespace player_test {

// Loads the DLL and runs its registration; unregisters when it goes.
class CRegisteredPlugin {
 public:
  CRegisteredPlugin();
  ~CRegisteredPlugin();
  CRegisteredPlugin(const CRegisteredPlugin&) = delete;
  CRegisteredPlugin& operator=(const CRegisteredPlugin&) = delete;

  bool Registered() const { return m_registered; }
  // DllCanUnloadNow, asked until it says S_OK or a generous time has passed: the framework
  // lets go of finished work items on its own threads a little later.
  HRESULT WaitUntilUnloadable() const;

 private:
  HMODULE m_module = nullptr;
  bool m_registered = false;
};

// COM (multithreaded) and the media framework, for the life of a test.
class CMediaFramework {
 public:
  CMediaFramework();
  ~CMediaFramework();
  bool Started() const { return m_started; }

 private:
  bool m_started = false;
};

// The password dialog of the plug-in (title "ZelVOR") on any thread of this process.
HWND FindPluginDialog();
HWND WaitForPluginDialog(int timeoutMs);
DWORD WindowThread(HWND window);

// Opens url through a new source resolver, asking for a media source.
HRESULT OpenByUrl(const std::u16string& url, Microsoft::WRL::ComPtr<IUnknown>* object);

std::u16string TesmoraPath();

}  // namespace player_test
