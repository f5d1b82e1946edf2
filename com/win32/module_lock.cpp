/*
 * Keeps the count in one file-local variable, reached through interlocked calls.
 */
#include "com/win32/module_lock.h"

namespace {
LONG volatile g_lockCount = 0;
}

void ModuleLock() { InterlockedIncrement(&g_lockCount); }

void ModuleUnlock() { InterlockedDecrement(&g_lockCount); }

// Swapping 0 for 0 changes nothing and returns the current count.
LONG ModuleLockCount() { return InterlockedCompareExchange(&g_lockCount, 0, 0); }

HRESULT ModuleCanUnloadNow() { return ModuleLockCount() == 0 ? S_OK : S_FALSE; }
