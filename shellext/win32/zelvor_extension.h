#pragma once
// CZelvorExtension: the Explorer shell's initialisation and context-menu handler for the files
// the user right-clicks. It reads the selection, offers the popup "ZelVOR" with the entries
// menu_commands.h decides, and starts zelvor.exe on the selection when one is chosen. What it
// decides lives in the portable shellext/ files; this class only talks to the shell.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "com/win32/com_object.h"
#include "shellext/selection.h"
#include "shellext/win32/zelvor_extension_ids.h"

class CZelvorExtension : public CComObjectRoot,
                         public IZelvorExtension,
                         public ISupportErrorInfo,
                         public IShellExtInit,
                         public IContextMenu {
 public:
  explicit CZelvorExtension(IUnknown* outer) : CComObjectRoot(outer) {}
  ~CZelvorExtension() override;

  ZELVOR_FORWARD_IUNKNOWN

  // IDispatch, over the type library in the DLL (IZelvorExtension has no methods of its own).
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** typeInfo) override;
  STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                      EXCEPINFO* exception, UINT* argumentError) override;

  // ISupportErrorInfo: S_OK for IZelvorExtension only.
  STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override;

  // IShellExtInit: E_INVALIDARG when no menu is to be shown (no drop list, folders only).
  STDMETHODIMP Initialize(PCIDLIST_ABSOLUTE folder, IDataObject* data, HKEY classKey) override;

  // IContextMenu.
  STDMETHODIMP QueryContextMenu(HMENU menu, UINT index, UINT firstId, UINT lastId, UINT flags) override;
  STDMETHODIMP InvokeCommand(CMINVOKECOMMANDINFO* info) override;
  STDMETHODIMP GetCommandString(UINT_PTR offset, UINT flags, UINT* reserved, CHAR* buffer, UINT size) override;

  // The two ways of starting zelvor.exe: one item on the command line, or the list on the
  // clipboard. Both end in LaunchMainProgram (extension_module.h).
  void LaunchWithFile();
  void LaunchWithClipboard();

 protected:
  void* FindInterface(REFIID iid) override;

 private:
  void ReleaseDropList();
  std::vector<CSelectionItem> SelectedItems() const;
  HRESULT LoadTypeInfo();

  BOOL m_hasPlainFile = FALSE;
  bool m_oneContainer = false;  // exactly one item, a container: the menu offers 播放 too
  std::u16string m_folder;
  const char16_t* m_verbText = nullptr;
  HWND m_ownerWindow = nullptr;
  UINT m_itemCount = 0;
  HDROP m_dropList = nullptr;  // locked from m_medium while the object lives
  STGMEDIUM m_medium = {};
  ITypeInfo* m_typeInfo = nullptr;
};
