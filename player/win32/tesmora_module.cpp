// The entry point and the four exports of Tesmora.dll, a self-registering in-process COM server
// with one class, the .zlv byte-stream handler.
#include <windows.h>
#include <objbase.h>

#include "com/win32/class_factory.h"
#include "com/win32/module_lock.h"
#include "com/win32/registrar.h"
#include "player/win32/tesmora_class.h"
#include "player/win32/tesmora_resource.h"
#include "player/win32/zlv_byte_stream_handler.h"

namespace {
HMODULE g_module = nullptr;
CClassFactory g_factory(CreateComObject<CZlvByteStreamHandler>);
}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    g_module = instance;
  }
  return TRUE;
}

HMODULE TesmoraModule() { return g_module; }

STDAPI DllCanUnloadNow() { return ModuleCanUnloadNow(); }

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return GetClassObject(g_factory, CLSID_ZlvByteStreamHandler, clsid, iid, object);
}

STDAPI DllRegisterServer() { return RunRegistryResource(g_module, IDR_TESMORA_REGISTRY, true); }

STDAPI DllUnregisterServer() { return RunRegistryResource(g_module, IDR_TESMORA_REGISTRY, false); }
