#pragma once
// The lock count of an in-process COM server (one per DLL: each DLL links this library on its
// own). It counts live objects, server locks taken through IClassFactory::LockServer and the
// references callers hold on a class factory; the DLL may be unloaded only while it is 0.
// Changed with interlocked operations, so any thread may take or give back a lock.
#include <windows.h>

void ModuleLock();
void ModuleUnlock();
LONG ModuleLockCount();

// What DllCanUnloadNow answers: S_OK when the count is 0, S_FALSE otherwise.
HRESULT ModuleCanUnloadNow();
