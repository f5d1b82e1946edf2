// The entry point and the four exports of ZelvorExtension.dll, a self-registering in-process
// COM server with one class.
#include <windows.h>
#include <objbase.h>

#include "com/win32/class_factory.h"
#include "com/win32/module_lock.h"
#include "com/win32/registrar.h"
#include "com/win32/type_library.h"
#include "shellext/win32/extension_module.h"
#include "shellext/win32/resource.h"
#include "shellext/win32/zelvor_extension.h"

namespace {
// The one factory of the DLL, given the function that makes CZelvorExtension objects.
CClassFactory g_factory(CreateComObject<CZelvorExtension>);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    AttachExtensionModule(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    // On detach, reserved is null when the DLL is freed and non-null when the process is ending.
    DetachExtensionModule(reserved == nullptr);
  }
  return TRUE;
}

STDAPI DllCanUnloadNow() { return ModuleCanUnloadNow(); }

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return GetClassObject(g_factory, CLSID_ZelvorExtension, clsid, iid, object);
}

STDAPI DllRegisterServer() {
  HRESULT result = RunRegistryResource(ExtensionModule(), IDR_ZELVOREXTENSION, true);
  // The type library is registered only once the registry script has succeeded.
  return FAILED(result) ? result : RegisterModuleTypeLibrary(ExtensionModule());
}

STDAPI DllUnregisterServer() {
  HRESULT script = RunRegistryResource(ExtensionModule(), IDR_ZELVOREXTENSION, false);
  // Runs even when the script failed, so that as much as possible is removed; if both fail, the
  // script's error is the one returned.
  HRESULT library = UnregisterModuleTypeLibrary(ExtensionModule());
  return FAILED(script) ? script : library;
}
