/*
 * Checks the resolver's arguments and passes its calls on to COpenOperation. BeginCreateObject
 * starts an operation, which then travels as the cancel cookie and inside the async result;
 * CancelObjectCreation and EndCreateObject get it back through From. Objects of other origin give
 * null there and end in E_INVALIDARG.
 */
#include "player/win32/zlv_byte_stream_handler.h"

#include "player/win32/open_operation.h"

void* CZlvByteStreamHandler::FindInterface(REFIID iid) {
  return iid == __uuidof(IMFByteStreamHandler) ? static_cast<IMFByteStreamHandler*>(this) : nullptr;
}

STDMETHODIMP CZlvByteStreamHandler::BeginCreateObject(IMFByteStream* byteStream, LPCWSTR url, DWORD flags,
                                                      IPropertyStore* properties, IUnknown** cancelCookie,
                                                      IMFAsyncCallback* callback, IUnknown* state) {
  // Cleared before the checks, so that a refused request leaves no stale cookie with the caller.
  if (cancelCookie != nullptr) *cancelCookie = nullptr;
  if (byteStream == nullptr || callback == nullptr) return E_POINTER;
  if (!(flags & MF_RESOLUTION_MEDIASOURCE)) return E_INVALIDARG;
  return COpenOperation::Start(byteStream, url, flags, properties, callback, state, cancelCookie);
}

STDMETHODIMP CZlvByteStreamHandler::EndCreateObject(IMFAsyncResult* result, MF_OBJECT_TYPE* objectType,
                                                    IUnknown** object) {
  if (object != nullptr) *object = nullptr;
  if (objectType != nullptr) *objectType = MF_OBJECT_INVALID;
  if (result == nullptr || objectType == nullptr || object == nullptr) return E_POINTER;
  auto operation = COpenOperation::From(result);
  if (!operation) return E_INVALIDARG;
  // The source is handed out once; a second call for the same result gets E_UNEXPECTED.
  return operation->TakeResult(objectType, object);
}

STDMETHODIMP CZlvByteStreamHandler::CancelObjectCreation(IUnknown* cancelCookie) {
  auto operation = COpenOperation::From(cancelCookie);
  if (!operation) return E_INVALIDARG;
  // S_OK also when the request has already ended, as its status then stays as it is.
  operation->Cancel();
  return S_OK;
}

// The resolver may ask how much of a stream a handler needs to tell its format; a container is
// recognised by its whole header and trailer, not by a prefix.
STDMETHODIMP CZlvByteStreamHandler::GetMaxNumberOfBytesRequiredForResolution(QWORD* bytes) {
  if (bytes == nullptr) return E_POINTER;
  return E_NOTIMPL;
}
