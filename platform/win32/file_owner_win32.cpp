// Whether a file may be trusted as its neighbour's owner, or this user, wrote it: the owner SID of
// each handle.
#include "platform/win32/file_owner_win32.h"

#include <aclapi.h>

#include <vector>

#include "platform/file.h"

namespace platform {

namespace {

// The owner of the file, in a security descriptor the caller frees with LocalFree.
bool OwnerOf(HANDLE file, PSID* owner, PSECURITY_DESCRIPTOR* descriptor) {
  return GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, owner, nullptr, nullptr, nullptr,
                         descriptor) == ERROR_SUCCESS;
}

// The token's TOKEN_USER, in bytes that hold the SID it points to.
bool ThisUser(std::vector<unsigned char>* tokenUser) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  DWORD needed = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
  tokenUser->resize(needed);
  bool got = needed > 0 && GetTokenInformation(token, TokenUser, tokenUser->data(), needed, &needed);
  CloseHandle(token);
  return got;
}

}  // namespace

bool IsSingleRegularFile(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info = {};
  return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
         info.nNumberOfLinks == 1 &&
         !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

bool IsOwnedByThisUser(HANDLE file) {
  std::vector<unsigned char> tokenUser;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  bool same = ThisUser(&tokenUser) && OwnerOf(file, &owner, &descriptor) &&
              EqualSid(owner, reinterpret_cast<TOKEN_USER*>(tokenUser.data())->User.Sid);
  if (descriptor) LocalFree(descriptor);
  return same;
}

bool FileIsPrivateLike(FileHandle file, FileHandle reference) {
  if (!file || !reference || !IsSingleRegularFile(static_cast<HANDLE>(file))) return false;
  PSID mine = nullptr, theirs = nullptr;
  PSECURITY_DESCRIPTOR myDescriptor = nullptr, theirDescriptor = nullptr;
  bool same = OwnerOf(static_cast<HANDLE>(file), &mine, &myDescriptor) &&
              OwnerOf(static_cast<HANDLE>(reference), &theirs, &theirDescriptor) &&
              EqualSid(mine, theirs);
  if (myDescriptor) LocalFree(myDescriptor);
  if (theirDescriptor) LocalFree(theirDescriptor);
  return same;
}

}  // namespace platform
