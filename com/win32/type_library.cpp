/*
 * Loads a module's own type library and registers or unregisters it through OLE Automation. Both
 * operations go through LoadModuleTypeLibrary and release the library they get before returning;
 * registration records the module's path, while unregistration needs only the library's
 * attributes.
 */
#include "com/win32/type_library.h"

#include <oleauto.h>

#include "com/win32/registrar.h"

HRESULT LoadModuleTypeLibrary(HMODULE module, ITypeLib** library) {
  *library = nullptr;
  std::u16string path = ModulePath(module);
  if (path.empty()) return HRESULT_FROM_WIN32(GetLastError());
  return LoadTypeLibEx(reinterpret_cast<const wchar_t*>(path.c_str()), REGKIND_NONE, library);
}

HRESULT RegisterModuleTypeLibrary(HMODULE module) {
  ITypeLib* library = nullptr;
  HRESULT result = LoadModuleTypeLibrary(module, &library);
  if (FAILED(result)) return result;
  std::u16string path = ModulePath(module);
  result = RegisterTypeLib(library, reinterpret_cast<wchar_t*>(&path[0]), nullptr);
  library->Release();
  return result;
}

HRESULT UnregisterModuleTypeLibrary(HMODULE module) {
  ITypeLib* library = nullptr;
  HRESULT result = LoadModuleTypeLibrary(module, &library);
  if (FAILED(result)) return result;
  TLIBATTR* attributes = nullptr;
  result = library->GetLibAttr(&attributes);
  if (SUCCEEDED(result)) {
    result = UnRegisterTypeLib(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum,
                               attributes->lcid, attributes->syskind);
    // The attributes were allocated by the library, so they go back to it before its own Release;
    // nothing may read them after this.
    library->ReleaseTLibAttr(attributes);
  }
  library->Release();
  // Nothing registered under that identifier and version: already done.
  return result == TYPE_E_REGISTRYACCESS ? S_OK : result;
}
