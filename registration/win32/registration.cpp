#include "registration/win32/registration.h"

#include <windows.h>
#include <shellapi.h>

#include "registration/registration_plan.h"
#include "gui/win32/dialog.h"
#include "platform/file_system.h"

namespace {

constexpr int kPathUnits = MAX_PATH;

std::u16string FromWide(const wchar_t* text) { return reinterpret_cast<const char16_t*>(text); }

// regsvr32.exe of the system folder by its full path: the bare name would be looked up in the
// current folder first.
std::u16string Regsvr32Path() {
  wchar_t folder[kPathUnits] = {};
  UINT length = GetSystemDirectoryW(folder, kPathUnits);
  if (length == 0 || length >= kPathUnits) return u"";
  return FromWide(folder) + u"\\regsvr32.exe";
}

std::u16string WindowsFolder() {
  wchar_t folder[kPathUnits] = {};
  UINT length = GetWindowsDirectoryW(folder, kPathUnits);
  return length == 0 || length >= kPathUnits ? u"" : FromWide(folder);
}

HKEY RootKey(RegistryRoot root) { return root == RegistryRoot::kClassesRoot ? HKEY_CLASSES_ROOT : HKEY_CURRENT_USER; }

void SetDefaultValue(const RegistryDefaultValue& entry) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(RootKey(entry.root), Wide(entry.path), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return;
  }
  DWORD bytes = static_cast<DWORD>((entry.value.size() + 1) * sizeof(wchar_t));
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(Wide(entry.value)), bytes);
  RegCloseKey(key);
}

void ApplyAssociationChange(const FileAssociationChange& change) {
  for (const RegistryKeyName& tree : change.treesToDelete) RegDeleteTreeW(RootKey(tree.root), Wide(tree.path));
  for (const RegistryDefaultValue& entry : change.valuesToSet) SetDefaultValue(entry);
}

// Waits for the process as a plain wait would, but answers messages that other programs send to
// this thread's windows meanwhile: regsvr32, or the DLL it loads, may send one to every top-level
// window and would otherwise wait for the window that waits for it. Nothing the user does (input,
// posted messages) is handled, so the window still does not respond until the process ends.
void WaitAnsweringSentMessages(HANDLE process, DWORD waitMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    DWORD elapsed = GetTickCount() - start;
    DWORD left = waitMs == INFINITE ? INFINITE : (elapsed >= waitMs ? 0 : waitMs - elapsed);
    if (MsgWaitForMultipleObjects(1, &process, FALSE, left, QS_SENDMESSAGE) != WAIT_OBJECT_0 + 1) return;
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

void RunSteps(bool install) {
  for (const RegistrationStep& step : RegistrationSteps(install, GetProgramFolder())) {
    switch (step.action) {
      case RegistrationAction::kRunRegsvr32:
        RunRegsvr32(step.parameters, INFINITE);
        break;
      case RegistrationAction::kWriteFileAssociation:
        WriteFileAssociation();
        break;
      case RegistrationAction::kDeleteFileAssociation:
        DeleteFileAssociation();
        break;
    }
  }
}

}  // namespace

void RegisterComponents() { RunSteps(true); }
void UnregisterComponents() { RunSteps(false); }

// No environment strings are expanded: the program folder is a real path, and a folder whose
// name looks like %VARIABLE% must not send regsvr32 anywhere else.
bool RunRegsvr32(const std::u16string& parameters, unsigned long waitMs) {
  const std::u16string program = Regsvr32Path();
  const std::u16string folder = GetProgramFolder();
  if (program.empty()) return false;
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_NO_CONSOLE | SEE_MASK_FLAG_LOG_USAGE;
  info.hwnd = nullptr;
  info.lpVerb = L"open";
  info.lpFile = Wide(program);
  info.lpParameters = Wide(parameters);
  info.lpDirectory = Wide(folder);
  info.nShow = SW_SHOWNORMAL;
  bool started = ShellExecuteExW(&info) != FALSE;
  if (started && info.hProcess) {
    WaitAnsweringSentMessages(info.hProcess, waitMs);
    CloseHandle(info.hProcess);
  }
  return started;
}

std::u16string GetProgramFolder() { return ProgramFolderOf(platform::OwnExecutablePath()); }

std::u16string GetMediaPlayerPath() { return GetMediaPlayerPath(WindowsFolder()); }

void WriteFileAssociation() {
  ApplyAssociationChange(FileAssociationToWrite(WindowsFolder(), platform::OwnExecutablePath()));
}

void DeleteFileAssociation() { ApplyAssociationChange(FileAssociationToDelete()); }
