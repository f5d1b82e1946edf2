#pragma once
// Callbacks that a test hands to the plug-in and waits on: the end of one asynchronous read, or
// of one open request. Reference counted, as the framework keeps them past the call.
#include <windows.h>
#include <mfapi.h>
#include <mfidl.h>
#include <wrl/client.h>

#include <atomic>

#include "tests/win32/dialog_driver.h"

namespace player_test {

// Waits for one asynchronous read: reference counted, as the framework keeps it past the call.
class CReadDone : public IMFAsyncCallback {
 public:
  CReadDone() : m_event(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  virtual ~CReadDone() { CloseHandle(m_event); }
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
    if (iid != IID_IUnknown && iid != IID_IMFAsyncCallback) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IMFAsyncCallback*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }
  STDMETHODIMP GetParameters(DWORD*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(IMFAsyncResult* result) override {
    m_result = result;
    SetEvent(m_event);
    return S_OK;
  }
  HANDLE Event() const { return m_event; }
  // The result given to Invoke; it holds this callback, so it is handed over, not kept.
  Microsoft::WRL::ComPtr<IMFAsyncResult> TakeResult() {
    Microsoft::WRL::ComPtr<IMFAsyncResult> result;
    result.Swap(m_result);
    return result;
  }
  // EndRead's answer once the read is done; E_ABORT when it never ended.
  HRESULT End(IMFByteStream* stream, ULONG* read) {
    if (WaitForSingleObject(m_event, gui_test::kWaitMs) != WAIT_OBJECT_0) return E_ABORT;
    HRESULT answer = stream->EndRead(m_result.Get(), read);
    m_result.Reset();  // it holds this callback
    return answer;
  }

 private:
  HANDLE m_event;
  std::atomic<ULONG> m_references{0};
  Microsoft::WRL::ComPtr<IMFAsyncResult> m_result;
};

// Waits for the end of a request and keeps its result.
class CRequestDone : public CReadDone {
 public:
  Microsoft::WRL::ComPtr<IMFAsyncResult> Wait(DWORD timeoutMs = gui_test::kWaitMs) {
    if (WaitForSingleObject(Event(), timeoutMs) != WAIT_OBJECT_0) return nullptr;
    return TakeResult();
  }
};

}  // namespace player_test
