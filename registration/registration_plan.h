#pragma once
// What installing and uninstalling do, decided without touching the system: the regsvr32 runs
// on the player plug-in and the Explorer extension, and the registry keys of the container file
// association, which opens .zlv files in Windows Media Player with the player's icon. The
// Windows side (registration/win32/registration.h) only carries these out.
#include <string>
#include <vector>

enum class RegistrationAction { kRunRegsvr32, kWriteFileAssociation, kDeleteFileAssociation };

struct RegistrationStep {
  RegistrationAction action;
  std::u16string parameters;  // regsvr32's parameters; empty for the association steps
};

// Install (and the repair command): register Tesmora.dll, then ZelvorExtension.dll, silently,
// then write the association. Uninstall: the same in unregistration mode, then delete it.
// regsvr32 gets each DLL by its full path in programFolder, in quotes: given a bare name, the
// system's DLL search would look in the system folders and along the PATH too, and register
// someone else's DLL where ours is missing. Without a program folder no regsvr32 step is made.
std::vector<RegistrationStep> RegistrationSteps(bool install, const std::u16string& programFolder);

enum class RegistryRoot { kClassesRoot, kCurrentUser };

struct RegistryKeyName {
  RegistryRoot root;
  std::u16string path;
};

// The default (unnamed) value of a key, a string.
struct RegistryDefaultValue {
  RegistryRoot root;
  std::u16string path;
  std::u16string value;
};

struct FileAssociationChange {
  std::vector<RegistryKeyName> treesToDelete;     // in order, each key with all its subkeys
  std::vector<RegistryDefaultValue> valuesToSet;  // keys created where missing
};

// Writing: the user's own Explorer choice for .zlv goes first, so that it overrides nothing,
// then Zelvor\DefaultIcon and Zelvor\shell\open\command from the player path. The command
// has the player path in quotes: unquoted, a path with spaces may be run as C:\Program.exe.
// Then the verb "play", "用默认播放器播放", which starts the program at programPath (quoted the
// same way) with "play -file" and the container; "open" stays the default verb. Without a
// program path there is no play verb.
FileAssociationChange FileAssociationToWrite(const std::u16string& windowsFolder, const std::u16string& programPath);
// Deleting: the user's Explorer choice, HKCR\Zelvor, HKCR\.zlv.
FileAssociationChange FileAssociationToDelete();

// Windows Media Player on the drive of the Windows folder: C:\Windows gives
// C:\Program Files\Windows Media Player\wmplayer.exe. Nothing tests that it exists.
std::u16string GetMediaPlayerPath(const std::u16string& windowsFolder);
// The folder part of the running program's own path, without the last backslash; empty when
// the path has none.
std::u16string ProgramFolderOf(const std::u16string& programPath);
