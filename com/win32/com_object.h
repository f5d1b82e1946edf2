#pragma once
// CComObjectRoot: the identity of a COM object that may be aggregated. It owns the reference
// count and a non-delegating IUnknown (Inner()); the object's interfaces forward their IUnknown
// methods to the controlling unknown, which is the outer object when aggregated and Inner()
// otherwise. A live object holds a module lock.
//
// Use:
//   class CThing : public CComObjectRoot, public IFoo, public IBar {
//    public:
//     explicit CThing(IUnknown* outer) : CComObjectRoot(outer) {}
//     ZELVOR_FORWARD_IUNKNOWN
//     ... IFoo and IBar methods ...
//    protected:
//     void* FindInterface(REFIID iid) override {   // IUnknown is answered by the root
//       if (iid == IID_IFoo) return static_cast<IFoo*>(this);
//       if (iid == IID_IBar) return static_cast<IBar*>(this);
//       return nullptr;
//     }
//   };
//   CClassFactory factory(CreateComObject<CThing>);   // see class_factory.h
#include <windows.h>
#include <objbase.h>

#include <new>

class CComObjectRoot {
 public:
  explicit CComObjectRoot(IUnknown* outer);
  virtual ~CComObjectRoot();
  CComObjectRoot(const CComObjectRoot&) = delete;
  CComObjectRoot& operator=(const CComObjectRoot&) = delete;

  // The non-delegating IUnknown: what an outer object holds, and the object's own identity
  // when it is not aggregated.
  IUnknown* Inner() { return &m_inner; }

  HRESULT ControllingQueryInterface(REFIID iid, void** object) { return m_controlling->QueryInterface(iid, object); }
  ULONG ControllingAddRef() { return m_controlling->AddRef(); }
  ULONG ControllingRelease() { return m_controlling->Release(); }

 protected:
  // The interface pointer for iid, or nullptr when the object does not have it. Called
  // without adding a reference; the root adds it.
  virtual void* FindInterface(REFIID iid) = 0;

 private:
  class CInnerUnknown : public IUnknown {
   public:
    explicit CInnerUnknown(CComObjectRoot* root) : m_root(root) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

   private:
    CComObjectRoot* m_root;
  };

  CInnerUnknown m_inner;
  IUnknown* m_controlling;
  LONG volatile m_refCount = 0;
};

// The IUnknown methods of every interface of a class derived from CComObjectRoot.
#define ZELVOR_FORWARD_IUNKNOWN                                                                          \
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override { return ControllingQueryInterface(iid, object); } \
  STDMETHODIMP_(ULONG) AddRef() override { return ControllingAddRef(); }                                  \
  STDMETHODIMP_(ULONG) Release() override { return ControllingRelease(); }

// A creation function for CClassFactory: makes a T(outer) and asks it for iid. With an outer
// object the caller must ask for IUnknown and gets the inner, non-delegating one.
template <class T>
HRESULT CreateComObject(IUnknown* outer, REFIID iid, void** object) {
  *object = nullptr;
  T* created = new (std::nothrow) T(outer);
  if (created == nullptr) return E_OUTOFMEMORY;
  IUnknown* inner = created->Inner();
  inner->AddRef();
  HRESULT result = inner->QueryInterface(iid, object);
  inner->Release();  // the last release when the query failed
  return result;
}
