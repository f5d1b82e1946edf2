#pragma once
// Small file-system helpers. Operations returning int give nonzero on success and 0 on
// failure with the last-error code set.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

bool PathExists(const std::u16string& path);  // a file or a folder
bool IsFolder(const std::u16string& path);
int DeleteFileAt(const std::u16string& path);
// Gives the file at from the name to in one step (rename(2); MoveFileExW). With replace, a file
// already at to is replaced by it, a link by the file; a folder, and a file held open without
// delete sharing, are refused as Windows refuses them. Without replace, an existing to fails with
// kErrorFileExists (POSIX) or kErrorAlreadyExists (Windows) and is left as it was.
int MoveFileTo(const std::u16string& from, const std::u16string& to, bool replace);
int CreateFolder(const std::u16string& path);
// Writes a folder's entries through to the disk, so that a name just created there survives a
// power cut (POSIX: fsync of the folder; Windows' file systems need nothing and it returns 1).
int FlushFolder(const std::u16string& folder);
int RemoveFolder(const std::u16string& path);  // an empty folder
// The names (not paths) of the entries of a folder, without "." and "..".
int ListFolder(const std::u16string& folder, std::vector<std::u16string>* names);
int GetFileSizeAt(const std::u16string& path, uint64_t* size);
// The file's last modification time in whole seconds since 1970-01-01 UTC.
int GetFileModifiedTime(const std::u16string& path, int64_t* seconds);
// Sets or clears the read-only attribute (on POSIX: every write permission bit).
int SetReadOnly(const std::u16string& path, bool readOnly);
// An absolute path with "." and ".." resolved lexically, as the system resolves them.
std::u16string FullPath(const std::u16string& path);
// True when both paths name the same existing file (through links and aliases too).
bool IsSameFile(const std::u16string& a, const std::u16string& b);
// Removes the file at path when it is what a run of ours that was killed leaves: a regular file
// (not a link) of one link that this user owns and that no one holds open, where a live run holds
// its outputs open. True when it was removed; anything else at the name stays as it was. Windows
// removes it through the handle that was checked; POSIX, which cannot, by its name.
bool RemoveAbandonedFileOfOurs(const std::u16string& path);
// The name an existing file or folder has in its own folder: on Windows its long name, also when
// path names it by its 8.3 short alias (PROGRA~1); on POSIX, which has no aliases, the name in
// path. False when nothing exists at path.
bool ExistingLongName(const std::u16string& path, std::u16string* name);
std::u16string OwnExecutablePath();
std::u16string TempFolder();

}  // namespace platform
