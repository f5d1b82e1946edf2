#pragma once
// CPlainByteStream: the plain file a container holds, as a read-only, seekable byte stream of
// the media framework. Every read deciphers only the blocks it covers (plain_file_view.h);
// nothing plain is written anywhere. Its attributes give the content type from the stored
// name's extension and the stored name (its last part: media_names.h) as origin name, which is
// all a media handler needs to choose and to show it.
//
// Read and BeginRead may be called from any thread; the current position is kept under a lock.
// An asynchronous read happens on a thread of the framework's standard work queue. Close, or
// the last release, closes the reader and wipes the key.
#include <mfidl.h>

#include <memory>
#include <mutex>
#include <string>

#include "com/win32/com_object.h"
#include "player/plain_file_view.h"
#include "player/win32/forwarded_attributes.h"

class CPlainByteStream : public CComObjectRoot, public IMFByteStream, public CForwardedAttributes {
 public:
  // view: of an unlocked container. On success *stream holds the one reference.
  static HRESULT Create(std::shared_ptr<CPlainFileView> view, IMFByteStream** stream);

  ZELVOR_FORWARD_IUNKNOWN

  STDMETHODIMP GetCapabilities(DWORD* capabilities) override;
  STDMETHODIMP GetLength(QWORD* length) override;
  STDMETHODIMP SetLength(QWORD length) override;
  STDMETHODIMP GetCurrentPosition(QWORD* position) override;
  STDMETHODIMP SetCurrentPosition(QWORD position) override;
  STDMETHODIMP IsEndOfStream(BOOL* endOfStream) override;
  STDMETHODIMP Read(BYTE* buffer, ULONG size, ULONG* read) override;
  STDMETHODIMP BeginRead(BYTE* buffer, ULONG size, IMFAsyncCallback* callback, IUnknown* state) override;
  STDMETHODIMP EndRead(IMFAsyncResult* result, ULONG* read) override;
  STDMETHODIMP Write(const BYTE* buffer, ULONG size, ULONG* written) override;
  STDMETHODIMP BeginWrite(const BYTE* buffer, ULONG size, IMFAsyncCallback* callback, IUnknown* state) override;
  STDMETHODIMP EndWrite(IMFAsyncResult* result, ULONG* written) override;
  STDMETHODIMP Seek(MFBYTESTREAM_SEEK_ORIGIN origin, LONGLONG offset, DWORD flags, QWORD* position) override;
  STDMETHODIMP Flush() override;
  STDMETHODIMP Close() override;

 protected:
  void* FindInterface(REFIID iid) override;

 private:
  explicit CPlainByteStream(std::shared_ptr<CPlainFileView> view);

  std::mutex m_lock;                      // guards m_view and m_position
  std::shared_ptr<CPlainFileView> m_view;  // null once closed; reads in flight keep it alive
  const QWORD m_length;
  QWORD m_position = 0;
};
