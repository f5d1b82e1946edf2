#pragma once
// CZlvByteStreamHandler: the media framework's byte-stream handler for .zlv containers, the one
// class of Tesmora.dll. Each request is a COpenOperation (open_operation.h); the handler itself
// keeps no state, so one object may serve any number of requests on any threads.
#include "com/win32/com_object.h"
#include "player/win32/mf_byte_stream_handler.h"

class CZlvByteStreamHandler : public CComObjectRoot, public IMFByteStreamHandler {
 public:
  explicit CZlvByteStreamHandler(IUnknown* outer) : CComObjectRoot(outer) {}

  ZELVOR_FORWARD_IUNKNOWN

  // Only media sources are made (MF_RESOLUTION_MEDIASOURCE); anything else is E_INVALIDARG.
  STDMETHODIMP BeginCreateObject(IMFByteStream* byteStream, LPCWSTR url, DWORD flags, IPropertyStore* properties,
                                 IUnknown** cancelCookie, IMFAsyncCallback* callback, IUnknown* state) override;
  STDMETHODIMP EndCreateObject(IMFAsyncResult* result, MF_OBJECT_TYPE* objectType, IUnknown** object) override;
  STDMETHODIMP CancelObjectCreation(IUnknown* cancelCookie) override;
  STDMETHODIMP GetMaxNumberOfBytesRequiredForResolution(QWORD* bytes) override;

 protected:
  void* FindInterface(REFIID iid) override;
};
