/*
 * Passes each IMFAttributes call on to a framework store held in m_attributes and returns the
 * store's result unchanged. A derived object must call CreateAttributeStore and see it succeed
 * before an attribute method is used, because the methods use the pointer without a check.
 */
#pragma once
// CForwardedAttributes: IMFAttributes answered by an attribute store of the media framework's
// own (MFCreateAttributes), for a COM object that carries attributes beside its main interface.
// The derived class answers IUnknown.
#include <mfapi.h>
#include <mfobjects.h>
#include <wrl/client.h>

// Stays abstract, as the IUnknown methods are left to the derived class. The inner store's own
// IUnknown is not exposed here, so references taken on the object count on the derived class and
// not on the store.
class CForwardedAttributes : public IMFAttributes {
 public:
  // Makes the store; S_OK or the framework's failure.
  HRESULT CreateAttributeStore(UINT32 initialSize);

  // The store fills value with a copy, which the caller releases with PropVariantClear.
  STDMETHODIMP GetItem(REFGUID key, PROPVARIANT* value) override { return m_attributes->GetItem(key, value); }
  STDMETHODIMP GetItemType(REFGUID key, MF_ATTRIBUTE_TYPE* type) override { return m_attributes->GetItemType(key, type); }
  STDMETHODIMP CompareItem(REFGUID key, REFPROPVARIANT value, BOOL* result) override {
    return m_attributes->CompareItem(key, value, result);
  }
  // The store itself does the comparing, so the items held in m_attributes are what is matched
  // against theirs.
  STDMETHODIMP Compare(IMFAttributes* theirs, MF_ATTRIBUTES_MATCH_TYPE type, BOOL* result) override {
    return m_attributes->Compare(theirs, type, result);
  }
  STDMETHODIMP GetUINT32(REFGUID key, UINT32* value) override { return m_attributes->GetUINT32(key, value); }
  STDMETHODIMP GetUINT64(REFGUID key, UINT64* value) override { return m_attributes->GetUINT64(key, value); }
  STDMETHODIMP GetDouble(REFGUID key, double* value) override { return m_attributes->GetDouble(key, value); }
  STDMETHODIMP GetGUID(REFGUID key, GUID* value) override { return m_attributes->GetGUID(key, value); }
  // The length leaves out the terminating null, while GetString's size must count it: a string of
  // 5 characters needs a buffer of 6.
  STDMETHODIMP GetStringLength(REFGUID key, UINT32* length) override {
    return m_attributes->GetStringLength(key, length);
  }
  STDMETHODIMP GetString(REFGUID key, LPWSTR value, UINT32 size, UINT32* length) override {
    return m_attributes->GetString(key, value, size, length);
  }
  // The store allocates the string, and the caller frees it with CoTaskMemFree.
  STDMETHODIMP GetAllocatedString(REFGUID key, LPWSTR* value, UINT32* length) override {
    return m_attributes->GetAllocatedString(key, value, length);
  }
  STDMETHODIMP GetBlobSize(REFGUID key, UINT32* size) override { return m_attributes->GetBlobSize(key, size); }
  STDMETHODIMP GetBlob(REFGUID key, UINT8* buffer, UINT32 size, UINT32* blobSize) override {
    return m_attributes->GetBlob(key, buffer, size, blobSize);
  }
  // As with GetAllocatedString, the caller owns the returned memory and frees it with
  // CoTaskMemFree.
  STDMETHODIMP GetAllocatedBlob(REFGUID key, UINT8** buffer, UINT32* size) override {
    return m_attributes->GetAllocatedBlob(key, buffer, size);
  }
  // The pointer comes back with a reference added, which the caller must release.
  STDMETHODIMP GetUnknown(REFGUID key, REFIID iid, LPVOID* object) override {
    return m_attributes->GetUnknown(key, iid, object);
  }
  STDMETHODIMP SetItem(REFGUID key, REFPROPVARIANT value) override { return m_attributes->SetItem(key, value); }
  STDMETHODIMP DeleteItem(REFGUID key) override { return m_attributes->DeleteItem(key); }
  STDMETHODIMP DeleteAllItems() override { return m_attributes->DeleteAllItems(); }
  STDMETHODIMP SetUINT32(REFGUID key, UINT32 value) override { return m_attributes->SetUINT32(key, value); }
  STDMETHODIMP SetUINT64(REFGUID key, UINT64 value) override { return m_attributes->SetUINT64(key, value); }
  STDMETHODIMP SetDouble(REFGUID key, double value) override { return m_attributes->SetDouble(key, value); }
  STDMETHODIMP SetGUID(REFGUID key, REFGUID value) override { return m_attributes->SetGUID(key, value); }
  STDMETHODIMP SetString(REFGUID key, LPCWSTR value) override { return m_attributes->SetString(key, value); }
  STDMETHODIMP SetBlob(REFGUID key, const UINT8* buffer, UINT32 size) override {
    return m_attributes->SetBlob(key, buffer, size);
  }
  // The store keeps a reference to the object until the item is replaced or deleted or the store
  // goes away, so an object that refers back to this one would form a cycle.
  STDMETHODIMP SetUnknown(REFGUID key, IUnknown* object) override { return m_attributes->SetUnknown(key, object); }
  // Locks the store against other threads, so that several calls see one state; each successful
  // LockStore needs a matching UnlockStore.
  STDMETHODIMP LockStore() override { return m_attributes->LockStore(); }
  STDMETHODIMP UnlockStore() override { return m_attributes->UnlockStore(); }
  STDMETHODIMP GetCount(UINT32* count) override { return m_attributes->GetCount(count); }
  // Indexes run from 0 to the count less one. To walk the items while other threads may change
  // them, hold LockStore from GetCount to the last GetItemByIndex.
  STDMETHODIMP GetItemByIndex(UINT32 index, GUID* key, PROPVARIANT* value) override {
    return m_attributes->GetItemByIndex(index, key, value);
  }
  // The destination's earlier items are removed first, so this replaces its contents and does not
  // merge.
  STDMETHODIMP CopyAllItems(IMFAttributes* destination) override { return m_attributes->CopyAllItems(destination); }

 protected:
  // Null until CreateAttributeStore succeeds; the reference is released with the object.
  Microsoft::WRL::ComPtr<IMFAttributes> m_attributes;
};

// Marked inline because the definition stands in a header that several source files may include.
inline HRESULT CForwardedAttributes::CreateAttributeStore(UINT32 initialSize) {
  // initialSize is only a starting capacity, as the store grows when needed. Taking the ComPtr's
  // address releases what it held, so a second call drops the earlier store and its items.
  return MFCreateAttributes(&m_attributes, initialSize);
}
