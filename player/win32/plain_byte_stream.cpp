/*
 * Serves the deciphered contents of a container through IMFByteStream, from one view, a fixed
 * length and one current position shared by the callers. Read works under the lock for its whole
 * length, while BeginRead only reserves its range there and leaves the reading to CAsyncRead.
 * Close drops the view, after which new reads fail with MF_E_SHUTDOWN, though length, position and
 * seeking still work from the members. Calls that would change the contents get E_ACCESSDENIED.
 */
#include "player/win32/plain_byte_stream.h"

#include <mfapi.h>
#include <mferror.h>

#include "player/media_names.h"
#include "player/win32/async_read.h"

using Microsoft::WRL::ComPtr;

HRESULT CPlainByteStream::Create(std::shared_ptr<CPlainFileView> view, IMFByteStream** stream) {
  *stream = nullptr;
  // The stored name as URL: a handler may look beside its origin for other files.
  const std::u16string storedName = StoredMediaUrl(view->StoredName());
  // The view is moved away here, so the stored name has to be read from it before this line.
  ComPtr<CPlainByteStream> created(new (std::nothrow) CPlainByteStream(std::move(view)));
  if (!created) return E_OUTOFMEMORY;
  HRESULT result = created->CreateAttributeStore(2);
  std::u16string contentType = StoredMediaContentType(storedName);
  // A name without a known content type leaves that attribute out instead of setting it to an
  // empty string; the origin name is set either way.
  if (SUCCEEDED(result) && !contentType.empty())
    result = created->SetString(MF_BYTESTREAM_CONTENT_TYPE, reinterpret_cast<LPCWSTR>(contentType.c_str()));
  if (SUCCEEDED(result))
    result = created->SetString(MF_BYTESTREAM_ORIGIN_NAME, reinterpret_cast<LPCWSTR>(storedName.c_str()));
  // The ComPtr releases the half-made object, and *stream is still null.
  if (FAILED(result)) return result;
  *stream = created.Detach();
  return S_OK;
}

// m_length is read through m_view because the parameter is already moved from. This relies on
// m_view being declared before m_length, as members are initialised in order of declaration.
CPlainByteStream::CPlainByteStream(std::shared_ptr<CPlainFileView> view)
    : CComObjectRoot(nullptr), m_view(std::move(view)), m_length(m_view->Size()) {}

// The pointer leaves as void*, so each cast must pick the base whose method table the caller
// expects.
void* CPlainByteStream::FindInterface(REFIID iid) {
  if (iid == IID_IMFByteStream) return static_cast<IMFByteStream*>(this);
  if (iid == IID_IMFAttributes) return static_cast<IMFAttributes*>(this);
  return nullptr;
}

STDMETHODIMP CPlainByteStream::GetCapabilities(DWORD* capabilities) {
  if (capabilities == nullptr) return E_POINTER;
  *capabilities = MFBYTESTREAM_IS_READABLE | MFBYTESTREAM_IS_SEEKABLE;
  return S_OK;
}

STDMETHODIMP CPlainByteStream::GetLength(QWORD* length) {
  if (length == nullptr) return E_POINTER;
  *length = m_length;
  return S_OK;
}

STDMETHODIMP CPlainByteStream::SetLength(QWORD) { return E_ACCESSDENIED; }

STDMETHODIMP CPlainByteStream::GetCurrentPosition(QWORD* position) {
  if (position == nullptr) return E_POINTER;
  std::lock_guard<std::mutex> hold(m_lock);
  *position = m_position;
  return S_OK;
}

STDMETHODIMP CPlainByteStream::SetCurrentPosition(QWORD position) {
  // A position equal to the length is allowed and means the end of the stream.
  if (position > m_length) return E_INVALIDARG;
  std::lock_guard<std::mutex> hold(m_lock);
  m_position = position;
  return S_OK;
}

STDMETHODIMP CPlainByteStream::IsEndOfStream(BOOL* endOfStream) {
  if (endOfStream == nullptr) return E_POINTER;
  std::lock_guard<std::mutex> hold(m_lock);
  *endOfStream = m_position >= m_length;
  return S_OK;
}

// The position stays locked for the whole read, so that reads from several threads each get
// the bytes at the position they found.
STDMETHODIMP CPlainByteStream::Read(BYTE* buffer, ULONG size, ULONG* read) {
  if (buffer == nullptr || read == nullptr) return E_POINTER;
  *read = 0;
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_view) return MF_E_SHUTDOWN;
  HRESULT result = ReadPlain(*m_view, m_position, buffer, size, read);
  // The position moves by the count in *read even when the result is a failure; a read that
  // delivers nothing leaves it where it was.
  m_position += *read;
  return result;
}

// The read is taken from the current position now, and the position moves past it at once, so
// that a second BeginRead before the first ends reads on.
STDMETHODIMP CPlainByteStream::BeginRead(BYTE* buffer, ULONG size, IMFAsyncCallback* callback, IUnknown* state) {
  if (buffer == nullptr || callback == nullptr) return E_POINTER;
  std::shared_ptr<CPlainFileView> view;
  QWORD offset;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_view) return MF_E_SHUTDOWN;
    view = m_view;
    offset = m_position;
    // The step is cut at the end: with length 100, position 90 and size 32 it is 10. The
    // comparison comes first because m_length - offset is unsigned and would wrap. The step is the
    // expected count, and EndRead does not correct it afterwards.
    m_position += offset < m_length ? std::min<QWORD>(size, m_length - offset) : 0;
  }
  return CAsyncRead::Start(std::move(view), offset, buffer, size, callback, state);
}

STDMETHODIMP CPlainByteStream::EndRead(IMFAsyncResult* result, ULONG* read) {
  if (result == nullptr || read == nullptr) return E_POINTER;
  // Uses nothing of this object, so a read begun before Close can still be ended after it.
  return CAsyncRead::End(result, read);
}

STDMETHODIMP CPlainByteStream::Write(const BYTE*, ULONG, ULONG*) { return E_ACCESSDENIED; }

STDMETHODIMP CPlainByteStream::BeginWrite(const BYTE*, ULONG, IMFAsyncCallback*, IUnknown*) {
  return E_ACCESSDENIED;
}

STDMETHODIMP CPlainByteStream::EndWrite(IMFAsyncResult*, ULONG*) { return E_ACCESSDENIED; }

STDMETHODIMP CPlainByteStream::Seek(MFBYTESTREAM_SEEK_ORIGIN origin, LONGLONG offset, DWORD, QWORD* position) {
  if (origin != msoBegin && origin != msoCurrent) return E_INVALIDARG;
  std::lock_guard<std::mutex> hold(m_lock);
  const QWORD base = origin == msoCurrent ? m_position : 0;
  // The new position must lie in [0, length]; -(offset + 1) + 1 is -offset without overflow.
  const bool fits = offset < 0 ? static_cast<QWORD>(-(offset + 1)) + 1 <= base
                               : static_cast<QWORD>(offset) <= m_length - base;
  if (!fits) return E_INVALIDARG;
  // A negative offset wraps as unsigned and still gives the right sum: base 50 and offset -20 give
  // 30. Offset -50 just fits and gives 0, while -51 was refused above.
  m_position = base + offset;
  if (position != nullptr) *position = m_position;
  return S_OK;
}

STDMETHODIMP CPlainByteStream::Flush() { return S_OK; }

STDMETHODIMP CPlainByteStream::Close() {
  // Declared before the lock guard, so it is destroyed after it: if this was the last reference,
  // the view is torn down with the lock already released. A second Close swaps in null and changes
  // nothing.
  std::shared_ptr<CPlainFileView> closing;
  std::lock_guard<std::mutex> hold(m_lock);
  closing.swap(m_view);
  return S_OK;
}
