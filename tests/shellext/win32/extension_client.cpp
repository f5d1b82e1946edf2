/*
 * Loads a copy of the extension DLL from a scratch folder, calls its exported functions and hands
 * it selections as CF_HDROP data objects. The constructor puts the DLL and the main program side
 * by side and then loads the DLL, so Loaded() has to be true before a handler is created. What a
 * started program did comes back through files in the same folder: a launch count, a command line
 * and a clipboard copy. The count has to be waited for before the other two are read. Free
 * functions read and write the clipboard and list a menu's items.
 */
#include "tests/shellext/win32/extension_client.h"

#include <shellapi.h>

#include <cstring>

#include "platform/path.h"
#include "tests/win32/dialog_driver.h"

namespace extension_test {

namespace {

// The pointer lives only as long as the string: a temporary may be passed within one call, but the
// result must not be stored.
const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// tymed is a mask of the media the caller accepts, so its bit is tested rather than the whole
// value. GetData and QueryGetData share this check and so cannot disagree.
bool Offers(const FORMATETC* format) {
  return format != nullptr && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) != 0 &&
         format->dwAspect == DVASPECT_CONTENT;
}

}  // namespace

std::string Utf8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

STDMETHODIMP CFileDropData::QueryInterface(REFIID iid, void** object) {
  if (iid == IID_IUnknown || iid == IID_IDataObject) {
    *object = static_cast<IDataObject*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP CFileDropData::GetData(FORMATETC* format, STGMEDIUM* medium) {
  if (!Offers(format)) return DV_E_FORMATETC;
  HGLOBAL block = gui_test::MakeDropFiles(m_paths);
  if (block == nullptr) return E_OUTOFMEMORY;
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = block;
  // Null means that the receiver owns the block and frees it, which is why each call makes a new
  // one.
  medium->pUnkForRelease = nullptr;
  return S_OK;
}

STDMETHODIMP CFileDropData::QueryGetData(FORMATETC* format) { return Offers(format) ? S_OK : DV_E_FORMATETC; }

STDMETHODIMP CFileDropData::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
  if (out != nullptr) out->ptd = nullptr;
  return DATA_S_SAMEFORMATETC;
}

std::u16string StandInPath() { return ZELVOR_STAND_IN; }

CExtensionClient::CExtensionClient(const std::u16string& mainProgram) {
  // When either copy fails m_module stays null, and Loaded() is how the caller learns of it.
  if (!CopyFileW(Wide(ZELVOR_EXTENSION_DLL), Wide(DllPath()), FALSE) ||
      !CopyFileW(Wide(mainProgram), Wide(MainProgramPath()), FALSE))
    return;
  m_module = LoadLibraryW(Wide(DllPath()));
}

CExtensionClient::~CExtensionClient() {
  // Objects from the DLL must be released before this. m_folder is destroyed after this body, when
  // the DLL's file is no longer mapped.
  if (m_module != nullptr) FreeLibrary(m_module);
}

HRESULT CExtensionClient::GetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  auto get = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
      reinterpret_cast<void*>(GetProcAddress(m_module, "DllGetClassObject")));
  return get != nullptr ? get(clsid, iid, object) : E_FAIL;
}

HRESULT CExtensionClient::CanUnloadNow() {
  auto canUnload = reinterpret_cast<HRESULT(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(m_module, "DllCanUnloadNow")));
  return canUnload != nullptr ? canUnload() : E_FAIL;
}

HRESULT CExtensionClient::CreateHandler(REFIID iid, void** object) {
  static const CLSID kClass = {0x1D844D3C, 0x5998, 0x4705, {0x85, 0xD4, 0xB5, 0xDE, 0xD2, 0xAA, 0xDE, 0xA5}};
  IClassFactory* factory = nullptr;
  HRESULT result = GetClassObject(kClass, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(result)) return result;
  result = factory->CreateInstance(nullptr, iid, object);
  // The factory is released whether or not it made an object; the new object holds its own
  // reference, which the caller releases.
  factory->Release();
  return result;
}

std::u16string CExtensionClient::MakeFile(const std::u16string& name) {
  std::u16string path = Path(name);
  test_support::WriteBytes(path, "x");
  return path;
}

std::u16string CExtensionClient::MakeFolder(const std::u16string& name) {
  std::u16string path = Path(name);
  // The result is not checked: a folder left by an earlier case of the same test serves as well.
  CreateDirectoryW(Wide(path), nullptr);
  return path;
}

std::vector<std::u16string> CExtensionClient::MakeSelection(const SelectionItems& items) {
  std::vector<std::u16string> paths;
  for (const auto& [name, isFolder] : items) paths.push_back(isFolder ? MakeFolder(name) : MakeFile(name));
  return paths;
}

size_t CExtensionClient::Launches() const { return test_support::ReadBytes(Path(u"launches.count")).size(); }

bool CExtensionClient::WaitForLaunches(size_t count) const {
  // At least count, so an extra start does not hang the wait; an exact number needs a check of
  // Launches() afterwards.
  return gui_test::WaitUntil([&] { return Launches() >= count; }, 30000);
}

std::u16string CExtensionClient::LastCommandLine() const {
  std::string bytes = test_support::ReadBytes(Path(u"command_line.bin"));
  return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
}

std::string CExtensionClient::LastClipboard() const { return test_support::ReadBytes(Path(u"clipboard.bin")); }

std::string ClipboardBytes() {
  std::string bytes;
  if (!OpenClipboard(nullptr)) return bytes;
  HANDLE block = GetClipboardData(CF_UNICODETEXT);
  const char* content = block != nullptr ? static_cast<const char*>(GlobalLock(block)) : nullptr;
  if (content != nullptr) {
    // Taken by the block's size, as a list has NULs inside. The block belongs to the clipboard: it
    // is copied before the clipboard closes, and unlocked but not freed.
    bytes.assign(content, GlobalSize(block));
    GlobalUnlock(block);
  }
  CloseClipboard();
  return bytes;
}

bool SetClipboardBytes(const std::string& bytes) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  // The clipboard takes movable memory only, and owns the block once SetClipboardData succeeds.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  bool set = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
  CloseClipboard();
  return set;
}

std::vector<CMenuItemSeen> MenuItems(HMENU menu) {
  std::vector<CMenuItemSeen> items;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t text[256] = {};
    // Set up anew for each item, because the call overwrites cch with the length of the text it
    // found.
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS;
    info.dwTypeData = text;
    info.cch = 256;
    GetMenuItemInfoW(menu, i, TRUE, &info);
    items.push_back({reinterpret_cast<const char16_t*>(text), info.wID, info.hSubMenu, info.hbmpChecked,
                     info.hbmpUnchecked});
  }
  return items;
}

}  // namespace extension_test
