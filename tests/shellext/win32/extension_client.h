#pragma once
// A test client of ZelvorExtension.dll, as Explorer is one: a copy of the DLL loaded from a
// scratch folder with the stand-in zelvor.exe beside it, a selection handed over as a data
// object with CF_HDROP, and what the stand-in noted about each start.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/test_support.h"

namespace extension_test {

// A data object that offers one thing: the paths as a CF_HDROP drop list (wide, in a fresh
// GHND block for each GetData). Lives on the stack; reference counts are not kept.
class CFileDropData : public IDataObject {
 public:
  explicit CFileDropData(std::vector<std::u16string> paths) : m_paths(std::move(paths)) {}
  virtual ~CFileDropData() = default;

  STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override;
  STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  STDMETHODIMP QueryGetData(FORMATETC* format) override;
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override;
  STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  std::vector<std::u16string> m_paths;
};

// The stand-in zelvor.exe (stand_in_zelvor.cpp), as built.
std::u16string StandInPath();

// Items of a selection to make: name and whether it is a folder.
using SelectionItems = std::vector<std::pair<const char16_t*, bool>>;

// The scratch folder with the DLL copy and zelvor.exe beside it (the stand-in, or the program
// given), and the DLL loaded.
class CExtensionClient {
 public:
  explicit CExtensionClient(const std::u16string& mainProgram = StandInPath());
  ~CExtensionClient();
  CExtensionClient(const CExtensionClient&) = delete;
  CExtensionClient& operator=(const CExtensionClient&) = delete;

  bool Loaded() const { return m_module != nullptr; }
  HMODULE Module() const { return m_module; }
  std::u16string Folder() const { return m_folder.path(); }
  std::u16string Path(const std::u16string& name) const { return m_folder.File(name); }
  std::u16string DllPath() const { return Path(u"ZelvorExtension.dll"); }
  std::u16string MainProgramPath() const { return Path(u"zelvor.exe"); }

  HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object);
  HRESULT CanUnloadNow();
  // A handler made through the class factory, asked for iid.
  HRESULT CreateHandler(REFIID iid, void** object);

  // Makes the items of a selection in the scratch folder; returns their full paths.
  std::u16string MakeFile(const std::u16string& name);
  std::u16string MakeFolder(const std::u16string& name);
  std::vector<std::u16string> MakeSelection(const SelectionItems& items);

  // Starts noted by the stand-in so far; waits (generously) until there are at least count.
  size_t Launches() const;
  bool WaitForLaunches(size_t count) const;
  std::u16string LastCommandLine() const;
  std::string LastClipboard() const;  // the bytes of the block, empty when there was none

 private:
  test_support::ScratchFolder m_folder;
  HMODULE m_module = nullptr;
};

// The clipboard's Unicode text block, byte for byte; SetClipboardText puts one there.
std::string ClipboardBytes();
bool SetClipboardBytes(const std::string& bytes);

// The items of a menu: text and identifier, and the submenu for a popup.
struct CMenuItemSeen {
  std::u16string text;
  UINT id = 0;
  HMENU submenu = nullptr;
  HBITMAP checked = nullptr;
  HBITMAP unchecked = nullptr;
};
std::vector<CMenuItemSeen> MenuItems(HMENU menu);

std::string Utf8(const std::u16string& text);

}  // namespace extension_test
