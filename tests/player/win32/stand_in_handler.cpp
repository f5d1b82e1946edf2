/*
 * Puts a fake media handler behind a file extension, so that a test can examine the byte stream a
 * real handler would have been given. CStandInRegistration ties the extension to a class id in the
 * registry and the class id to a factory in this process. The framework then creates a
 * CStandInHandler, whose BeginCreateObject wraps stream and URL in a CStandInSource, and
 * EndCreateObject hands that out as the media source. Tests get back to it with
 * CStandInSource::From and read two process-wide counters.
 */
#include "tests/player/win32/stand_in_handler.h"

#include <mfapi.h>

#include "player/win32/mf_byte_stream_handler.h"

using Microsoft::WRL::ComPtr;

namespace player_test {

namespace {

// {97EF97B7-5A56-4B9B-9435-9682952D4260}
const CLSID kStandInClass = {0x97ef97b7, 0x5a56, 0x4b9b, {0x94, 0x35, 0x96, 0x82, 0x95, 0x2d, 0x42, 0x60}};
// Must spell the same id as kStandInClass: this text names the registry value, while the binary
// form registers the factory.
const wchar_t kStandInClassText[] = L"{97EF97B7-5A56-4B9B-9435-9682952D4260}";
// Answered by CStandInSource only.
const GUID kStandInSourceId = {0x97ef97b7, 0x5a56, 0x4b9b, {0x94, 0x35, 0x96, 0x82, 0x95, 0x2d, 0x42, 0x61}};

// Atomic because the framework may call the handler on its own threads while a test reads the
// counts.
std::atomic<int> g_requests{0};
std::atomic<int> g_sourcesAlive{0};

class CStandInHandler final : public IMFByteStreamHandler {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
    if (iid != IID_IUnknown && iid != __uuidof(IMFByteStreamHandler)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IMFByteStreamHandler*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
  STDMETHODIMP_(ULONG) Release() override {
    // The new count is kept in a local because the member is gone after delete this.
    ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }

  STDMETHODIMP BeginCreateObject(IMFByteStream* stream, LPCWSTR url, DWORD, IPropertyStore*, IUnknown** cookie,
                                 IMFAsyncCallback* callback, IUnknown* state) override {
    ++g_requests;
    if (cookie != nullptr) *cookie = nullptr;
    ComPtr<IUnknown> source(new CStandInSource(stream, url ? reinterpret_cast<const char16_t*>(url) : u""));
    ComPtr<IMFAsyncResult> result;
    // The async result carries the source to EndCreateObject and holds its own reference, so the
    // source outlives this method's ComPtr.
    HRESULT status = MFCreateAsyncResult(source.Get(), callback, state, &result);
    return SUCCEEDED(status) ? MFInvokeCallback(result.Get()) : status;
  }
  STDMETHODIMP EndCreateObject(IMFAsyncResult* result, MF_OBJECT_TYPE* type, IUnknown** object) override {
    *type = MF_OBJECT_MEDIASOURCE;
    // GetObject adds a reference for the caller, who must release it.
    return result->GetObject(object);
  }
  STDMETHODIMP CancelObjectCreation(IUnknown*) override { return S_OK; }
  STDMETHODIMP GetMaxNumberOfBytesRequiredForResolution(QWORD*) override { return E_NOTIMPL; }

 private:
  std::atomic<ULONG> m_references{1};
};

// Its one instance is a static object, so AddRef and Release return fixed numbers and nothing is
// ever deleted.
class CStandInFactory : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
    if (iid != IID_IUnknown && iid != IID_IClassFactory) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* handler = new CStandInHandler();
    HRESULT result = handler->QueryInterface(iid, object);
    // The handler starts with one reference. If QueryInterface succeeds the count goes to 2 and
    // this brings it back to 1, the caller's; if it fails, the count drops to 0 and the handler is
    // deleted.
    handler->Release();
    return result;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

CStandInFactory g_factory;

}  // namespace

CStandInSource::CStandInSource(IMFByteStream* stream, const std::u16string& url) : stream(stream), url(url) {
  ++g_sourcesAlive;
}

CStandInSource::~CStandInSource() { --g_sourcesAlive; }

// Returns null for null or for an object that does not answer the private id. The pointer returned
// carries no reference of its own, since own releases on return.
CStandInSource* CStandInSource::From(IUnknown* object) {
  ComPtr<IUnknown> own;
  if (object == nullptr || FAILED(object->QueryInterface(kStandInSourceId, reinterpret_cast<void**>(own.GetAddressOf()))))
    return nullptr;
  return static_cast<CStandInSource*>(own.Get());  // the caller holds object
}

STDMETHODIMP CStandInSource::QueryInterface(REFIID iid, void** object) {
  if (iid != IID_IUnknown && iid != kStandInSourceId) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = static_cast<IUnknown*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) CStandInSource::Release() {
  ULONG left = --m_references;
  if (left == 0) delete this;
  return left;
}

CStandInRegistration::CStandInRegistration(const wchar_t* extension)
    : m_keyPath(std::wstring(L"Software\\Microsoft\\Windows Media Foundation\\ByteStreamHandlers\\") + extension) {
  // Lets COM create the class inside this process with no DLL or CLSID key; COM must already be
  // initialised on this thread.
  CoRegisterClassObject(kStandInClass, &g_factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie);
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, m_keyPath.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
      ERROR_SUCCESS) {
    const wchar_t description[] = L"stand-in";
    // sizeof counts the terminating null that REG_SZ data needs: 9 characters of 2 bytes, 18 in
    // all.
    m_keyWritten = RegSetValueExW(key, kStandInClassText, 0, REG_SZ, reinterpret_cast<const BYTE*>(description),
                                  sizeof description) == ERROR_SUCCESS;
    RegCloseKey(key);
  }
}

// Has to run while COM is still initialised, so this object must go before the CMediaFramework.
CStandInRegistration::~CStandInRegistration() {
  RegDeleteTreeW(HKEY_CURRENT_USER, m_keyPath.c_str());
  if (m_cookie != 0) CoRevokeClassObject(m_cookie);
}

int StandInRequests() { return g_requests; }
int StandInSourcesAlive() { return g_sourcesAlive; }

}  // namespace player_test
