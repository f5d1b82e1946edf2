#include "player/win32/open_operation.h"

#include <mfapi.h>
#include <mferror.h>

#include <memory>

#include "crypto/container_reader.h"
#include "player/media_names.h"
#include "player/unlocked_views.h"
#include "player/win32/async_step.h"
#include "player/win32/byte_stream_source.h"
#include "player/win32/dialog_player_pwd.h"
#include "player/win32/plain_byte_stream.h"
#include "player/win32/player_window.h"

using Microsoft::WRL::ComPtr;

namespace {

// Answered only by COpenOperation, so that results and cookies of other origins are told apart.
// {5C2B8E31-7D4A-4F6B-9E13-2A8C6D0F4B95}
constexpr GUID kOpenOperationId = {0x5c2b8e31, 0x7d4a, 0x4f6b, {0x9e, 0x13, 0x2a, 0x8c, 0x6d, 0x0f, 0x4b, 0x95}};

const HRESULT kCancelled = HRESULT_FROM_WIN32(ERROR_CANCELLED);

// What the inner resolution keeps of the caller's flags: it always asks for a media source.
constexpr DWORD kPassedFlags = MF_RESOLUTION_READ | MF_RESOLUTION_CONTENT_DOES_NOT_HAVE_TO_MATCH_EXTENSION_OR_MIME_TYPE;

HRESULT LastErrorResult() {
  DWORD code = GetLastError();
  return code == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(code);
}

// Format-1 containers the player cannot unlock are refused before anyone is asked for a
// password: only 16 bytes of data key are stored, and without a check value no password can be
// tested. A format-2 container can always be tried.
HRESULT CheckPlayable(const CContainerReader& reader) {
  if (reader.Format() == 1 && (reader.Header().keySize != 16 || !(reader.Header().flags & kHasCheck)))
    return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
  return S_OK;
}

}  // namespace

COpenOperation::COpenOperation() : CComObjectRoot(nullptr) {}

COpenOperation::~COpenOperation() {
  if (m_queueAllocated) MFUnlockWorkQueue(m_queue);  // only when Finish never ran
}

void* COpenOperation::FindInterface(REFIID iid) {
  return iid == kOpenOperationId ? static_cast<IUnknown*>(this) : nullptr;
}

ComPtr<COpenOperation> COpenOperation::From(IUnknown* object) {
  ComPtr<IUnknown> own;
  if (object == nullptr || FAILED(object->QueryInterface(kOpenOperationId, reinterpret_cast<void**>(own.GetAddressOf()))))
    return nullptr;
  return static_cast<COpenOperation*>(own.Get());
}

ComPtr<COpenOperation> COpenOperation::From(IMFAsyncResult* result) {
  ComPtr<IUnknown> object;
  if (result == nullptr || FAILED(result->GetObject(&object))) return nullptr;
  return From(object.Get());
}

// The caller's result carries the operation as its object, so EndCreateObject finds it; the
// operation holds that result until Finish hands it back.
HRESULT COpenOperation::Start(IMFByteStream* container, LPCWSTR url, DWORD flags, IPropertyStore* properties,
                              IMFAsyncCallback* callback, IUnknown* state, IUnknown** cancelCookie) {
  // Our objects start with no reference and the ComPtr takes the first. (MinGW's
  // ComPtr::Attach adds one of its own, so it is not used.)
  ComPtr<COpenOperation> operation(new (std::nothrow) COpenOperation());
  if (!operation) return E_OUTOFMEMORY;
  operation->m_container = container;
  if (url != nullptr) operation->m_url = reinterpret_cast<const char16_t*>(url);
  operation->m_flags = flags;
  operation->m_properties = properties;
  HRESULT result = MFCreateAsyncResult(static_cast<IUnknown*>(operation.Get()), callback, state,
                                       &operation->m_callerResult);
  if (SUCCEEDED(result)) result = MFAllocateWorkQueue(&operation->m_queue);
  operation->m_queueAllocated = SUCCEEDED(result);
  ComPtr<IMFAsyncCallback> open;
  if (SUCCEEDED(result)) open = CAsyncStep<COpenOperation>::Make(operation.Get(), &COpenOperation::Open, operation->m_queue);
  if (SUCCEEDED(result) && !open) result = E_OUTOFMEMORY;
  if (SUCCEEDED(result)) result = MFPutWorkItem(operation->m_queue, open.Get(), nullptr);
  if (FAILED(result)) {
    operation->m_callerResult.Reset();  // it holds the operation
    return result;
  }
  if (cancelCookie != nullptr) *cancelCookie = static_cast<IUnknown*>(operation.Detach());
  return S_OK;
}

HRESULT COpenOperation::TakeResult(MF_OBJECT_TYPE* type, IUnknown** object) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (FAILED(m_status)) return m_status;
  if (!m_object) return E_UNEXPECTED;  // taken already
  *type = m_type;
  *object = m_object.Detach();
  return S_OK;
}

void COpenOperation::Cancel() {
  HWND dialog;
  ComPtr<IUnknown> innerCookie;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_cancelled = true;
    dialog = m_dialog;
    innerCookie = m_innerCookie;
  }
  if (dialog != nullptr) PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  if (innerCookie) m_resolver->CancelObjectCreation(innerCookie.Get());
  Complete(MF_E_OPERATION_CANCELLED);
}

// The resolver makes the stored file's handler with COM, on this thread of the own queue.
void COpenOperation::Open(IMFAsyncResult*) {
  HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  ComPtr<IMFByteStream> plain;
  std::u16string storedName;
  HRESULT result = MakePlainStream(&plain, &storedName);
  if (SUCCEEDED(result)) result = Resolve(plain.Get(), storedName);
  if (FAILED(result)) Complete(result);
  if (SUCCEEDED(com)) CoUninitialize();
  OpenReturned();
}

// A container the player still reads from an earlier open is read through that open's view,
// without asking again.
HRESULT COpenOperation::MakePlainStream(IMFByteStream** plain, std::u16string* storedName) {
  // From here on only the reader holds the container, and lets go of it with the last stream,
  // whatever becomes of the request.
  ComPtr<IMFByteStream> container;
  container.Swap(m_container);
  auto reader = std::make_unique<CContainerReader>();
  if (!reader->Open(std::make_unique<CByteStreamSource>(container.Get()))) return LastErrorResult();
  HRESULT result = CheckPlayable(*reader);
  if (FAILED(result)) return result;
  const ContainerIdentity identity = IdentityOf(m_url, *reader);
  std::shared_ptr<CPlainFileView> view = UnlockedViews().Find(identity);
  if (!view) {
    result = AskPassword(*reader);
    if (FAILED(result)) return result;
    view = std::make_shared<CPlainFileView>(std::move(reader));
    UnlockedViews().Remember(identity, view);
  }
  *storedName = view->StoredName();
  return CPlainByteStream::Create(std::move(view), plain);
}

HRESULT COpenOperation::AskPassword(CContainerReader& reader) {
  CDialogPlayerPwd dialog(FindPlayerWindow(), ContainerFileName(m_url),
                          [&reader](const std::u16string& password) { return reader.CheckPassword(password.c_str()) != 0; });
  dialog.shown = [this](HWND window) { DialogShown(window); };
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_cancelled) return kCancelled;
  }
  INT_PTR answer = dialog.DoModal();
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_dialog = nullptr;
  }
  if (answer == -1) return LastErrorResult();
  return answer == IDOK ? S_OK : kCancelled;
}

void COpenOperation::DialogShown(HWND dialog) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_dialog = dialog;
  if (m_cancelled) PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

HRESULT COpenOperation::Resolve(IMFByteStream* plain, const std::u16string& storedName) {
  HRESULT result = MFCreateSourceResolver(&m_resolver);
  if (FAILED(result)) return result;
  ComPtr<IMFAsyncCallback> resolved =
      CAsyncStep<COpenOperation>::Make(this, &COpenOperation::Resolved, MFASYNC_CALLBACK_QUEUE_STANDARD);
  if (!resolved) return E_OUTOFMEMORY;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_cancelled) return kCancelled;
  }
  std::u16string url = StoredMediaUrl(storedName);
  ComPtr<IUnknown> innerCookie;
  result = m_resolver->BeginCreateObjectFromByteStream(
      plain, reinterpret_cast<LPCWSTR>(url.c_str()), MF_RESOLUTION_MEDIASOURCE | (m_flags & kPassedFlags),
      m_properties.Get(), &innerCookie, resolved.Get(), nullptr);
  if (FAILED(result)) return result;
  bool cancelled;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_innerCookie = innerCookie;
    cancelled = m_cancelled;
  }
  if (cancelled && innerCookie) m_resolver->CancelObjectCreation(innerCookie.Get());
  return S_OK;
}

// A source that arrives after the request ended (it was cancelled) is shut down at once.
void COpenOperation::Resolved(IMFAsyncResult* result) {
  MF_OBJECT_TYPE type = MF_OBJECT_INVALID;
  ComPtr<IUnknown> object;
  HRESULT status = m_resolver->EndCreateObjectFromByteStream(result, &type, &object);
  bool late;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_innerCookie.Reset();
    late = m_completed;
    if (!late && SUCCEEDED(status)) {
      m_type = type;
      m_object = object;
    }
  }
  ComPtr<IMFMediaSource> source;
  if (late && object && SUCCEEDED(object.As(&source))) source->Shutdown();
  Complete(status);
}

// A request the caller cancelled ends as cancelled, whichever step saw it end first: the dialog
// that Cancel closes may return its own "cancelled" before Cancel completes the request.
void COpenOperation::Complete(HRESULT status) {
  bool openReturned;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_completed) return;
    m_completed = true;
    m_status = m_cancelled && FAILED(status) ? MF_E_OPERATION_CANCELLED : status;
    if (FAILED(status)) m_object.Reset();
    openReturned = m_openReturned;
  }
  if (openReturned) PostFinish();
}

// A cancel ends the request while Open may still be closing the dialog on the own queue.
void COpenOperation::OpenReturned() {
  bool completed;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_openReturned = true;
    completed = m_completed;
  }
  if (completed) PostFinish();
}

void COpenOperation::PostFinish() {
  ComPtr<IMFAsyncCallback> finish =
      CAsyncStep<COpenOperation>::Make(this, &COpenOperation::Finish, MFASYNC_CALLBACK_QUEUE_STANDARD);
  if (!finish || FAILED(MFPutWorkItem(MFASYNC_CALLBACK_QUEUE_STANDARD, finish.Get(), nullptr))) Finish(nullptr);
}

// Runs off the own queue, which may only be given back from another thread, and after Open.
void COpenOperation::Finish(IMFAsyncResult*) {
  if (m_queueAllocated) MFUnlockWorkQueue(m_queue);
  m_queueAllocated = false;
  ComPtr<IMFAsyncResult> callerResult;
  callerResult.Swap(m_callerResult);
  HRESULT status;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    status = m_status;
  }
  callerResult->SetStatus(status);
  MFInvokeCallback(callerResult.Get());
}
