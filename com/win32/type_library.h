#pragma once
// The type library a DLL carries as its TYPELIB resource 1: registered from the DLL's own path,
// unregistered by the library identifier and version read from that same resource. For
// DllRegisterServer and DllUnregisterServer; an unregistration finding nothing counts as done.
#include <windows.h>
#include <oleauto.h>

HRESULT RegisterModuleTypeLibrary(HMODULE module);
HRESULT UnregisterModuleTypeLibrary(HMODULE module);

// The module's type library, loaded without registering it; the caller releases it.
HRESULT LoadModuleTypeLibrary(HMODULE module, ITypeLib** library);
