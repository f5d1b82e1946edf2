#pragma once
// A console event (Ctrl+C, close, logoff, shutdown) delivered to another process as Windows
// delivers it: on a thread started in that process at CtrlRoutine, which runs its handlers.
#include <windows.h>

#include <cstdint>

// The thread, to be closed by the caller, or nullptr with the last error set.
inline HANDLE SendConsoleEvent(HANDLE process, DWORD event) {
  auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine")));
  if (!routine) return nullptr;
  return CreateRemoteThread(process, nullptr, 0, routine, reinterpret_cast<void*>(static_cast<uintptr_t>(event)), 0,
                            nullptr);
}
