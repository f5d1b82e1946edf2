#pragma once
// Registration and unregistration as a registry script asks them (registry_script.h), carried
// out on a CRegistryEditor: the system registry on Windows (com/win32/registrar.h), an
// in-memory one in tests.
//
// Registration, key by key in script order: a Delete key is deleted with its subkeys and
// nothing more; a ForceRemove key is deleted with its subkeys and made afresh; any other key is
// made where missing; then its default and named values are set and its subkeys follow. It
// stops at the first key or value that cannot be written.
//
// Unregistration, for each key that exists: its subkeys first, then its named values are
// deleted, then the key itself unless it is NoRemove or something is still under it. A key
// that is not there counts as done. Root keys are never made or deleted.
#include <string>

#include "com/registry_script.h"

class CRegistryEditor {
 public:
  virtual ~CRegistryEditor() = default;
  // path: key names below the root joined by backslashes. Each returns false on failure.
  virtual bool CreateKey(RegistryRoot root, const std::u16string& path) = 0;  // opens an existing one
  virtual bool KeyExists(RegistryRoot root, const std::u16string& path) = 0;
  virtual bool HasSubkeys(RegistryRoot root, const std::u16string& path) = 0;
  // The key with everything under it; a key that is not there counts as deleted.
  virtual bool DeleteTree(RegistryRoot root, const std::u16string& path) = 0;
  // name empty: the key's default value.
  virtual bool SetValue(RegistryRoot root, const std::u16string& path, const std::u16string& name,
                        const CRegistryValue& value) = 0;
  // A value that is not there counts as deleted.
  virtual bool DeleteValue(RegistryRoot root, const std::u16string& path, const std::u16string& name) = 0;
};

bool RegisterRegistryScript(const CRegistryScript& script, CRegistryEditor& editor);
// Goes on past a key it cannot delete, and returns false at the end if any could not be.
bool UnregisterRegistryScript(const CRegistryScript& script, CRegistryEditor& editor);
