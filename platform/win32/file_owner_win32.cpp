// Whether a file may be trusted as its neighbour's owner wrote it: the owner SID of each handle.
#include <windows.h>
#include <aclapi.h>

#include "platform/file.h"

namespace platform {

namespace {

// The owner of the file, in a security descriptor the caller frees with LocalFree.
bool OwnerOf(FileHandle file, PSID* owner, PSECURITY_DESCRIPTOR* descriptor) {
  return GetSecurityInfo(static_cast<HANDLE>(file), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, owner, nullptr,
                         nullptr, nullptr, descriptor) == ERROR_SUCCESS;
}

bool IsSingleRegularFile(FileHandle file) {
  BY_HANDLE_FILE_INFORMATION info = {};
  return GetFileType(static_cast<HANDLE>(file)) == FILE_TYPE_DISK &&
         GetFileInformationByHandle(static_cast<HANDLE>(file), &info) && info.nNumberOfLinks == 1 &&
         !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

}  // namespace

bool FileIsPrivateLike(FileHandle file, FileHandle reference) {
  if (!file || !reference || !IsSingleRegularFile(file)) return false;
  PSID mine = nullptr, theirs = nullptr;
  PSECURITY_DESCRIPTOR myDescriptor = nullptr, theirDescriptor = nullptr;
  bool same = OwnerOf(file, &mine, &myDescriptor) && OwnerOf(reference, &theirs, &theirDescriptor) &&
              EqualSid(mine, theirs);
  if (myDescriptor) LocalFree(myDescriptor);
  if (theirDescriptor) LocalFree(theirDescriptor);
  return same;
}

}  // namespace platform
