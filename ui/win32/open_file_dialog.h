#pragma once
// The system open-file dialog with multiple selection, for the add-files commands.
#include <windows.h>

#include <string>
#include <vector>

// The filters as the dialog takes them: pairs of description and pattern, each ending in a NUL,
// the whole ending in a second NUL.
extern const wchar_t kAllFilesFilter[];
extern const wchar_t kContainerFilesFilter[];

// Shows the dialog over owner and returns the chosen paths in the dialog's order; empty when the
// user cancelled. A selection too long for the buffer is not dropped: the user is told, and the
// dialog comes back with a buffer large enough for it. bufferUnits is the first buffer's size.
std::vector<std::u16string> AskFilesToOpen(HWND owner, const wchar_t* filter, size_t bufferUnits = 26000);

// The paths in an open-file dialog's result: "folder\0name\0name\0\0" for several files (names
// from fileOffset), one full path for one.
std::vector<std::u16string> SplitSelection(const wchar_t* buffer, size_t fileOffset);
