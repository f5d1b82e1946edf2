#pragma once
// COpenOperation: one request of the media framework to open a .zlv byte stream, from
// BeginCreateObject to EndCreateObject. On a work queue of its own (never a shared one, as the
// password dialog may stay open for long), it validates the container as a decryption does,
// asks for the password over the player's window, wraps the container in a CPlainByteStream
// and hands that to the system's source resolver, named by the stored name, for a media
// source. A container the player still reads from an earlier open is not asked for again
// (unlocked_views.h). The end is reported on the framework's standard queue, and the source is
// handed over by TakeResult.
//
// It is its own cancel cookie: Cancel closes the dialog, passes the cancel on to the
// resolver, and ends the request with MF_E_OPERATION_CANCELLED if it has not ended yet.
#include <mfidl.h>
#include <wrl/client.h>

#include <mutex>
#include <string>

#include "com/win32/com_object.h"

class CContainerReader;

class COpenOperation : public CComObjectRoot, public IUnknown {
 public:
  // Starts the request; callback and state are the caller's. *cancelCookie, when asked for,
  // receives the operation.
  static HRESULT Start(IMFByteStream* container, LPCWSTR url, DWORD flags, IPropertyStore* properties,
                       IMFAsyncCallback* callback, IUnknown* state, IUnknown** cancelCookie);
  // The operation behind a result given to the caller's callback, or a cancel cookie; null
  // for anything else.
  static Microsoft::WRL::ComPtr<COpenOperation> From(IUnknown* object);
  static Microsoft::WRL::ComPtr<COpenOperation> From(IMFAsyncResult* result);

  // The media source, once; or the failure that ended the request.
  HRESULT TakeResult(MF_OBJECT_TYPE* type, IUnknown** object);
  void Cancel();

  ZELVOR_FORWARD_IUNKNOWN

 protected:
  void* FindInterface(REFIID iid) override;

 private:
  COpenOperation();
  ~COpenOperation() override;

  // The steps, in order: Open on the own queue, Resolved and Finish on the standard queue.
  // Finish runs once the request has ended and Open has returned, whichever comes last: a
  // player may unload the DLL as soon as it has the end, and the own queue may only be given
  // back when nothing runs on it.
  void Open(IMFAsyncResult* work);
  void Resolved(IMFAsyncResult* result);
  void Finish(IMFAsyncResult* work);

  HRESULT MakePlainStream(IMFByteStream** plain, std::u16string* storedName);
  HRESULT AskPassword(CContainerReader& reader);
  HRESULT Resolve(IMFByteStream* plain, const std::u16string& storedName);
  void DialogShown(HWND dialog);
  // Ends the request with status unless it has ended already.
  void Complete(HRESULT status);
  void OpenReturned();
  void PostFinish();

  Microsoft::WRL::ComPtr<IMFByteStream> m_container;  // until Open hands it to the reader
  std::u16string m_url;
  DWORD m_flags = 0;
  Microsoft::WRL::ComPtr<IPropertyStore> m_properties;
  Microsoft::WRL::ComPtr<IMFAsyncResult> m_callerResult;  // until Finish
  DWORD m_queue = 0;
  bool m_queueAllocated = false;
  Microsoft::WRL::ComPtr<IMFSourceResolver> m_resolver;  // set on the own queue before the resolve

  std::mutex m_lock;  // guards what follows
  bool m_cancelled = false;
  bool m_completed = false;
  bool m_openReturned = false;
  HWND m_dialog = nullptr;
  Microsoft::WRL::ComPtr<IUnknown> m_innerCookie;
  HRESULT m_status = E_PENDING;
  MF_OBJECT_TYPE m_type = MF_OBJECT_INVALID;
  Microsoft::WRL::ComPtr<IUnknown> m_object;
};
