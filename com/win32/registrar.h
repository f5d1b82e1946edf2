#pragma once
// Runs a DLL's registry script (a "REGISTRY" resource, UTF-8, in the grammar of
// com/registry_script.h) against the system registry. %MODULE% stands for the DLL's full path;
// a caller may give more replacements. For DllRegisterServer and DllUnregisterServer:
//
//   STDAPI DllRegisterServer() { return RunRegistryResource(g_module, IDR_THING, true); }
#include <windows.h>

#include <string>

#include "com/apply_registry_script.h"

// The full path of a loaded module, however long; empty on failure.
std::u16string ModulePath(HMODULE module);

// S_OK, or a failure: the resource is missing or does not parse (E_UNEXPECTED), or a key could
// not be written or deleted (SELFREG_E_CLASS).
HRESULT RunRegistryResource(HMODULE module, UINT resourceId, bool registering,
                            const RegistryReplacements& more = RegistryReplacements());

// The registry of the system, as registration scripts edit it.
class CSystemRegistry : public CRegistryEditor {
 public:
  bool CreateKey(RegistryRoot root, const std::u16string& path) override;
  bool KeyExists(RegistryRoot root, const std::u16string& path) override;
  bool HasSubkeys(RegistryRoot root, const std::u16string& path) override;
  bool DeleteTree(RegistryRoot root, const std::u16string& path) override;
  bool SetValue(RegistryRoot root, const std::u16string& path, const std::u16string& name,
                const CRegistryValue& value) override;
  bool DeleteValue(RegistryRoot root, const std::u16string& path, const std::u16string& name) override;
};
