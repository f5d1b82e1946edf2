#pragma once
// Reads of the plain file, as the byte stream's Read and BeginRead/EndRead need them: CAsyncRead
// is one read in flight on the framework's standard work queue, and the object of the result
// that the caller's callback receives.
#include <mfidl.h>

#include <memory>

#include "com/win32/com_object.h"
#include "player/plain_file_view.h"

// Plain bytes [offset, offset + size) cut at the end; *read gets how many. S_OK, or the failure
// as an HRESULT of the reader's error.
HRESULT ReadPlain(CPlainFileView& view, QWORD offset, BYTE* buffer, ULONG size, ULONG* read);

class CAsyncRead : public CComObjectRoot, public IMFAsyncCallback {
 public:
  // Queues the read; the caller's callback is invoked once it is done, from a framework thread.
  static HRESULT Start(std::shared_ptr<CPlainFileView> view, QWORD offset, BYTE* buffer, ULONG size,
                       IMFAsyncCallback* callback, IUnknown* state);
  // For EndRead: the bytes read and the read's status. E_INVALIDARG for a result of another origin.
  static HRESULT End(IMFAsyncResult* result, ULONG* read);

  ZELVOR_FORWARD_IUNKNOWN
  STDMETHODIMP GetParameters(DWORD*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(IMFAsyncResult* work) override;

 protected:
  void* FindInterface(REFIID iid) override;

 private:
  CAsyncRead(std::shared_ptr<CPlainFileView> view, QWORD offset, BYTE* buffer, ULONG size);

  std::shared_ptr<CPlainFileView> m_view;
  const QWORD m_offset;
  BYTE* const m_buffer;
  const ULONG m_size;
  ULONG m_read = 0;
};
