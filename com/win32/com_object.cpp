/*
 * Ties an object's life to the count in its root: the inner unknown deletes the root at zero, and
 * the destructor gives back the module lock.
 */
#include "com/win32/com_object.h"

#include "com/win32/module_lock.h"

CComObjectRoot::CComObjectRoot(IUnknown* outer)
    : m_inner(this), m_controlling(outer != nullptr ? outer : &m_inner) {
  ModuleLock();
}

CComObjectRoot::~CComObjectRoot() { ModuleUnlock(); }

STDMETHODIMP CComObjectRoot::CInnerUnknown::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = iid == IID_IUnknown ? static_cast<IUnknown*>(this) : m_root->FindInterface(iid);
  if (*object == nullptr) return E_NOINTERFACE;
  // Called through the pointer found, so an aggregated object's other interfaces count on the
  // outer object.
  static_cast<IUnknown*>(*object)->AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) CComObjectRoot::CInnerUnknown::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&m_root->m_refCount));
}

STDMETHODIMP_(ULONG) CComObjectRoot::CInnerUnknown::Release() {
  LONG count = InterlockedDecrement(&m_root->m_refCount);
  if (count == 0) delete m_root;
  // Uses the local copy, since m_root and this object inside it may be gone.
  return static_cast<ULONG>(count);
}
