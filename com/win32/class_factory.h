#pragma once
// CClassFactory: the class object of one COM class, made through the creation function it is
// given (usually CreateComObject<T> from com_object.h). One static instance per class lives as
// long as the DLL; every reference a caller holds on it, and every LockServer(TRUE), holds a
// module lock (module_lock.h).
//
// A DLL with one class:
//   CClassFactory g_factory(CreateComObject<CThing>);
//   STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
//     return GetClassObject(g_factory, CLSID_Thing, clsid, iid, object);
//   }
//   STDAPI DllCanUnloadNow() { return ModuleCanUnloadNow(); }
#include <windows.h>
#include <objbase.h>

// Makes an object for outer (nullptr when not aggregated) and asks it for iid.
using ComCreateFunction = HRESULT (*)(IUnknown* outer, REFIID iid, void** object);

class CClassFactory : public IClassFactory {
 public:
  explicit CClassFactory(ComCreateFunction create) : m_create(create) {}
  CClassFactory(const CClassFactory&) = delete;
  CClassFactory& operator=(const CClassFactory&) = delete;

  STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // E_POINTER without an out pointer; CLASS_E_NOAGGREGATION when an outer object asks for
  // anything but IUnknown; otherwise what the creation function answers.
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  STDMETHODIMP LockServer(BOOL lock) override;

 private:
  ComCreateFunction m_create;
  LONG volatile m_callerReferences = 0;
};

// DllGetClassObject for a DLL that serves one class: the factory when asked for that class,
// CLASS_E_CLASSNOTAVAILABLE for any other.
HRESULT GetClassObject(CClassFactory& factory, REFCLSID served, REFCLSID asked, REFIID iid, void** object);
