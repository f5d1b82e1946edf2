#pragma once
// CAsyncStep: one step of an operation, run as a work item or as the callback of an
// asynchronous call: Invoke calls (operation->*step)(result). It keeps the operation alive
// until the framework lets go of it, and names the work queue its callback belongs on.
#include <mfapi.h>
#include <mfobjects.h>
#include <wrl/client.h>

#include "com/win32/com_object.h"

template <class T>
class CAsyncStep : public CComObjectRoot, public IMFAsyncCallback {
 public:
  using Step = void (T::*)(IMFAsyncResult* result);

  // A new step, or null when memory ran out.
  static Microsoft::WRL::ComPtr<IMFAsyncCallback> Make(T* operation, Step step, DWORD queue) {
    return Microsoft::WRL::ComPtr<IMFAsyncCallback>(new (std::nothrow) CAsyncStep(operation, step, queue));
  }

  ZELVOR_FORWARD_IUNKNOWN
  STDMETHODIMP GetParameters(DWORD* flags, DWORD* queue) override {
    *flags = 0;
    *queue = m_queue;
    return S_OK;
  }
  STDMETHODIMP Invoke(IMFAsyncResult* result) override {
    (m_operation.Get()->*m_step)(result);
    return S_OK;
  }

 protected:
  void* FindInterface(REFIID iid) override {
    return iid == IID_IMFAsyncCallback ? static_cast<IMFAsyncCallback*>(this) : nullptr;
  }

 private:
  CAsyncStep(T* operation, Step step, DWORD queue)
      : CComObjectRoot(nullptr), m_operation(operation), m_step(step), m_queue(queue) {}

  Microsoft::WRL::ComPtr<T> m_operation;
  Step m_step;
  DWORD m_queue;
};
