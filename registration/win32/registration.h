#pragma once
// Registration of the system's shell-side pieces: the player plug-in Tesmora.dll and the
// Explorer extension ZelvorExtension.dll through the system's regsvr32.exe, and the .zlv file
// association. Nothing here reports success or failure; every step runs whatever the one
// before it did. Writing under HKEY_CLASSES_ROOT needs administrator rights.
#include <string>

void RegisterComponents();
void UnregisterComponents();

// Starts the system folder's regsvr32.exe with the parameters in the program folder and waits
// up to waitMs for it; true when it started. Its exit code is not read.
bool RunRegsvr32(const std::u16string& parameters, unsigned long waitMs);

// The folder of the running program's own executable, without the last backslash.
std::u16string GetProgramFolder();
// Windows Media Player on the drive of this system's Windows folder.
std::u16string GetMediaPlayerPath();

void WriteFileAssociation();
void DeleteFileAssociation();
