#include "player/win32/async_read.h"

#include <mfapi.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

namespace {
// Answered only by CAsyncRead, so that End can tell its own results from others.
// {9B1C7E50-3F0A-4C58-A2E4-6D0F3B8C91A7}
constexpr GUID kAsyncReadId = {0x9b1c7e50, 0x3f0a, 0x4c58, {0xa2, 0xe4, 0x6d, 0x0f, 0x3b, 0x8c, 0x91, 0xa7}};

HRESULT LastErrorResult() {
  DWORD code = GetLastError();
  return code == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(code);
}
}  // namespace

HRESULT ReadPlain(CPlainFileView& view, QWORD offset, BYTE* buffer, ULONG size, ULONG* read) {
  uint32_t done = 0;
  int ok = view.Read(offset, buffer, size, &done);
  *read = done;
  return ok ? S_OK : LastErrorResult();
}

CAsyncRead::CAsyncRead(std::shared_ptr<CPlainFileView> view, QWORD offset, BYTE* buffer, ULONG size)
    : CComObjectRoot(nullptr), m_view(std::move(view)), m_offset(offset), m_buffer(buffer), m_size(size) {}

void* CAsyncRead::FindInterface(REFIID iid) {
  if (iid == IID_IMFAsyncCallback || iid == kAsyncReadId) return static_cast<IMFAsyncCallback*>(this);
  return nullptr;
}

// The caller's result carries the read as its object; the work item carries the caller's
// result as its state.
HRESULT CAsyncRead::Start(std::shared_ptr<CPlainFileView> view, QWORD offset, BYTE* buffer, ULONG size,
                          IMFAsyncCallback* callback, IUnknown* state) {
  ComPtr<CAsyncRead> read(new (std::nothrow) CAsyncRead(std::move(view), offset, buffer, size));
  if (!read) return E_OUTOFMEMORY;
  ComPtr<IMFAsyncResult> callerResult;
  HRESULT result = MFCreateAsyncResult(static_cast<IMFAsyncCallback*>(read.Get()), callback, state, &callerResult);
  if (FAILED(result)) return result;
  return MFPutWorkItem(MFASYNC_CALLBACK_QUEUE_STANDARD, read.Get(), callerResult.Get());
}

STDMETHODIMP CAsyncRead::Invoke(IMFAsyncResult* work) {
  ComPtr<IUnknown> state;
  ComPtr<IMFAsyncResult> callerResult;
  if (FAILED(work->GetState(&state)) || FAILED(state.As(&callerResult))) return E_UNEXPECTED;
  callerResult->SetStatus(ReadPlain(*m_view, m_offset, m_buffer, m_size, &m_read));
  m_view.reset();  // the stream may be closed by now: the key goes with its last holder
  MFInvokeCallback(callerResult.Get());
  return S_OK;
}

HRESULT CAsyncRead::End(IMFAsyncResult* result, ULONG* read) {
  *read = 0;
  ComPtr<IUnknown> object;
  ComPtr<IMFAsyncCallback> own;
  if (FAILED(result->GetObject(&object)) ||
      FAILED(object->QueryInterface(kAsyncReadId, reinterpret_cast<void**>(own.GetAddressOf()))))
    return E_INVALIDARG;
  *read = static_cast<CAsyncRead*>(own.Get())->m_read;
  return result->GetStatus();
}
