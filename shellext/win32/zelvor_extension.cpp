/*
 * Turns Explorer's drop list into a popup menu and, when an entry is chosen, into a command line
 * for zelvor.exe. Initialize comes first: it locks the list and settles the flags and folder that
 * QueryContextMenu and InvokeCommand read. InvokeCommand stores the verb and owner window for the
 * launch methods, which read paths from the list again, so it stays locked until the next
 * Initialize or the destructor. The IDispatch methods share one type information object, loaded on
 * first use.
 */
#include "shellext/win32/zelvor_extension.h"

#include <shellapi.h>

#include <cstring>

#include "com/win32/type_library.h"
#include "shellext/clipboard_file_list.h"
#include "shellext/menu_commands.h"
#include "shellext/win32/extension_module.h"

namespace {

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

bool IsFolder(const std::u16string& path) {
  DWORD attributes = GetFileAttributesW(Wide(path));
  // A path whose attributes cannot be read counts as a file. The failure value has all bits set,
  // so without the first test it would pass for a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Item index of a drop list, at whatever length it has.
std::u16string DropListPath(HDROP dropList, UINT index) {
  UINT length = DragQueryFileW(dropList, index, nullptr, 0);
  std::u16string path(length, u'\0');
  if (length == 0) return path;
  // The count includes the NUL, which lands on the string's own terminator.
  DragQueryFileW(dropList, index, reinterpret_cast<wchar_t*>(&path[0]), length + 1);
  return path;
}

}  // namespace

CZelvorExtension::~CZelvorExtension() {
  ReleaseDropList();
  if (m_typeInfo != nullptr) m_typeInfo->Release();
}

void* CZelvorExtension::FindInterface(REFIID iid) {
  // Each interface base has its own vtable pointer, so the cast picks the address the caller must
  // get; a bare this would lose that on becoming void*. IDispatch shares the pointer of
  // IZelvorExtension, which derives from it.
  if (iid == IID_IDispatch || iid == IID_IZelvorExtension) return static_cast<IZelvorExtension*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  if (iid == IID_IShellExtInit) return static_cast<IShellExtInit*>(this);
  if (iid == IID_IContextMenu) return static_cast<IContextMenu*>(this);
  return nullptr;
}

// --- IDispatch ---

HRESULT CZelvorExtension::LoadTypeInfo() {
  if (m_typeInfo != nullptr) return S_OK;
  ITypeLib* library = nullptr;
  HRESULT result = LoadModuleTypeLibrary(ExtensionModule(), &library);
  if (FAILED(result)) return result;
  result = library->GetTypeInfoOfGuid(IID_IZelvorExtension, &m_typeInfo);
  library->Release();
  return result;
}

STDMETHODIMP CZelvorExtension::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 1;
  return S_OK;
}

STDMETHODIMP CZelvorExtension::GetTypeInfo(UINT index, LCID, ITypeInfo** typeInfo) {
  if (typeInfo == nullptr) return E_POINTER;
  *typeInfo = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  HRESULT result = LoadTypeInfo();
  if (FAILED(result)) return result;
  m_typeInfo->AddRef();
  *typeInfo = m_typeInfo;
  return S_OK;
}

STDMETHODIMP CZelvorExtension::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  HRESULT result = LoadTypeInfo();
  return FAILED(result) ? result : DispGetIDsOfNames(m_typeInfo, names, count, ids);
}

STDMETHODIMP CZelvorExtension::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                                      EXCEPINFO* exception, UINT* argumentError) {
  HRESULT loaded = LoadTypeInfo();
  if (FAILED(loaded)) return loaded;
  // The pointer must be the interface m_typeInfo describes, as DispInvoke calls through its
  // vtable.
  return DispInvoke(static_cast<IZelvorExtension*>(this), m_typeInfo, id, flags, parameters, result, exception,
                    argumentError);
}

// --- ISupportErrorInfo ---

STDMETHODIMP CZelvorExtension::InterfaceSupportsErrorInfo(REFIID iid) {
  return iid == IID_IZelvorExtension ? S_OK : S_FALSE;
}

// --- IShellExtInit ---

void CZelvorExtension::ReleaseDropList() {
  if (m_dropList == nullptr) return;
  // Unlocked before ReleaseStgMedium, which may free the block.
  GlobalUnlock(m_medium.hGlobal);
  ReleaseStgMedium(&m_medium);
  m_dropList = nullptr;
  m_medium = STGMEDIUM{};
}

std::vector<CSelectionItem> CZelvorExtension::SelectedItems() const {
  std::vector<CSelectionItem> items(m_itemCount);
  for (UINT i = 0; i < m_itemCount; ++i) {
    items[i].path = DropListPath(m_dropList, i);
    items[i].isFolder = IsFolder(items[i].path);
  }
  return items;
}

STDMETHODIMP CZelvorExtension::Initialize(PCIDLIST_ABSOLUTE, IDataObject* data, HKEY) {
  // The object may be initialised again: the old list goes first, so a failure below leaves no
  // earlier selection to start on.
  ReleaseDropList();
  m_itemCount = 0;
  m_oneContainer = false;
  if (data == nullptr) return E_INVALIDARG;
  FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  if (FAILED(data->GetData(&format, &m_medium))) return E_INVALIDARG;
  m_dropList = static_cast<HDROP>(GlobalLock(m_medium.hGlobal));
  if (m_dropList == nullptr) {
    ReleaseStgMedium(&m_medium);
    m_medium = STGMEDIUM{};
    return E_INVALIDARG;
  }
  // Index 0xFFFFFFFF asks for the number of items. It must be stored before SelectedItems runs,
  // which loops up to m_itemCount.
  m_itemCount = DragQueryFileW(m_dropList, 0xFFFFFFFF, nullptr, 0);
  std::vector<CSelectionItem> items = SelectedItems();
  SelectionKind kind = ClassifySelection(items);
  if (kind == SelectionKind::kNone) {
    ReleaseDropList();
    m_itemCount = 0;
    return E_INVALIDARG;
  }
  m_hasPlainFile = kind == SelectionKind::kPlainFiles;
  // Folders count in m_itemCount: one container beside one folder makes 2, so the play entry is
  // not offered.
  m_oneContainer = kind == SelectionKind::kContainers && m_itemCount == 1;
  m_folder = FolderOfPath(items[0].path);
  return S_OK;
}

// --- IContextMenu ---

STDMETHODIMP CZelvorExtension::QueryContextMenu(HMENU menu, UINT index, UINT firstId, UINT, UINT flags) {
  // The shell wants just the default action here; a code of 0 says no identifiers were used.
  if (flags & CMF_DEFAULTONLY) return MAKE_HRESULT(SEVERITY_SUCCESS, FACILITY_NULL, 0);
  HMENU popup = CreatePopupMenu();
  if (popup == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  std::vector<CMenuEntry> entries = MenuEntries(m_hasPlainFile != FALSE, m_oneContainer);
  for (const CMenuEntry& entry : entries) AppendMenuW(popup, MF_STRING, firstId + entry.offset, Wide(entry.text));
  if (!InsertMenuW(menu, index, MF_BYPOSITION | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup),
                   reinterpret_cast<const wchar_t*>(kMenuTitle))) {
    // The error is read before DestroyMenu can change it. A popup belongs to its parent menu only
    // after a successful insert, so here it is still ours to destroy.
    HRESULT result = HRESULT_FROM_WIN32(GetLastError());
    DestroyMenu(popup);
    return result;
  }
  SetMenuItemBitmaps(menu, index, MF_BYPOSITION, MenuBitmap(), MenuBitmap());
  // The code must be the highest offset used plus one. Offsets run from 0 without gaps, so the
  // count serves: one container with firstId 100 takes 100, 101 and 102 and returns 3.
  return MAKE_HRESULT(SEVERITY_SUCCESS, FACILITY_NULL, static_cast<USHORT>(entries.size()));
}

STDMETHODIMP CZelvorExtension::InvokeCommand(CMINVOKECOMMANDINFO* info) {
  if (info == nullptr) return E_INVALIDARG;
  uintptr_t verb = reinterpret_cast<uintptr_t>(info->lpVerb);
  if ((verb >> 16) != 0) return E_INVALIDARG;  // a verb string, not an offset
  // Nothing to start on unless Initialize succeeded.
  if (m_dropList == nullptr) return E_INVALIDARG;
  m_verbText = VerbForOffset(m_hasPlainFile != FALSE, verb, m_oneContainer);
  m_ownerWindow = info->hwnd;
  // Checked before launching, because both launch methods build a std::u16string from it, which
  // must not be done from null.
  if (m_verbText == nullptr) return E_INVALIDARG;
  // A single item is not a folder here: Initialize refuses a selection of folders alone.
  if (m_itemCount == 1)
    LaunchWithFile();
  else
    LaunchWithClipboard();
  return S_OK;
}

STDMETHODIMP CZelvorExtension::GetCommandString(UINT_PTR offset, UINT flags, UINT*, CHAR* buffer, UINT size) {
  std::u16string text;
  if (!CommandStringText(flags, offset, &text)) return E_INVALIDARG;
  // Validation requests may come without a buffer: there is then nothing to copy.
  if (buffer == nullptr || size == 0) return S_OK;
  // size counts UTF-16 units for Unicode requests and bytes for ANSI ones.
  if (IsUnicodeCommandStringRequest(flags)) {
    std::u16string cut = CutToUnits(text, size);
    std::memcpy(buffer, cut.c_str(), (cut.size() + 1) * sizeof(char16_t));
  } else {
    std::string cut = CutToAnsiBytes(text, size);
    std::memcpy(buffer, cut.c_str(), cut.size() + 1);
  }
  return S_OK;
}

// --- Starting zelvor.exe ---

void CZelvorExtension::LaunchWithFile() {
  std::u16string fileName = FileNameOfPath(DropListPath(m_dropList, 0));
  LaunchMainProgram(m_ownerWindow, FileCommandLine(m_verbText, m_folder, fileName));
}

void CZelvorExtension::LaunchWithClipboard() {
  // Opened for the invocation's window: a clipboard opened for no window and then emptied has
  // no owner, and SetClipboardData may then refuse the list. Without a window, none.
  if (!OpenClipboard(m_ownerWindow)) return;
  if (!EmptyClipboard()) {
    CloseClipboard();
    return;
  }
  std::u16string list = ClipboardFileList(SelectedItems(), m_folder);
  size_t bytes = list.size() * sizeof(char16_t);
  // SetClipboardData needs a movable block. No terminator is added here, so the NULs that end the
  // list must already be in it.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  void* content = block != nullptr ? GlobalLock(block) : nullptr;
  if (content == nullptr) {  // start nothing rather than write through a missing block
    if (block != nullptr) GlobalFree(block);
    CloseClipboard();
    return;
  }
  std::memcpy(content, list.data(), bytes);
  GlobalUnlock(block);
  if (SetClipboardData(CF_UNICODETEXT, block) == nullptr) {
    GlobalFree(block);  // still ours; zelvor.exe would find no list
    CloseClipboard();
    return;
  }
  // The system owns the block after a successful SetClipboardData, so it is not freed. The
  // clipboard is closed before the launch, since zelvor.exe could not open it to read the names
  // while it is held here.
  CloseClipboard();
  LaunchMainProgram(m_ownerWindow, ClipboardCommandLine(m_verbText, m_folder));
}
