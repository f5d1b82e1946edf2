/*
 * Hands out a class factory and has it make objects through m_create. References and server locks
 * both end up in the module's lock count, so the DLL stays loaded while a client holds either.
 */
#include "com/win32/class_factory.h"

#include "com/win32/module_lock.h"

STDMETHODIMP CClassFactory::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid != IID_IUnknown && iid != IID_IClassFactory) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = static_cast<IClassFactory*>(this);
  AddRef();
  return S_OK;
}

// The factory is never deleted: the module owns it. The count is only what callers hold,
// each reference a module lock.
STDMETHODIMP_(ULONG) CClassFactory::AddRef() {
  ModuleLock();
  // The 1 stands for the module's own reference: the first caller's AddRef returns 2, and the
  // matching Release returns 1.
  return static_cast<ULONG>(InterlockedIncrement(&m_callerReferences)) + 1;
}

STDMETHODIMP_(ULONG) CClassFactory::Release() {
  // The member is changed before the unlock, because the DLL holding it may be unloaded once the
  // last lock is gone.
  LONG count = InterlockedDecrement(&m_callerReferences);
  ModuleUnlock();
  return static_cast<ULONG>(count) + 1;
}

STDMETHODIMP CClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (outer != nullptr && iid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
  return m_create(outer, iid, object);
}

STDMETHODIMP CClassFactory::LockServer(BOOL lock) {
  if (lock)
    ModuleLock();
  else
    ModuleUnlock();
  return S_OK;
}

HRESULT GetClassObject(CClassFactory& factory, REFCLSID served, REFCLSID asked, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (asked != served) return CLASS_E_CLASSNOTAVAILABLE;
  // QueryInterface adds the reference that the caller must release.
  return factory.QueryInterface(iid, object);
}
