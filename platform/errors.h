/*
 * Gives the platform layer one vocabulary for failures: an operation that fails stores a code here
 * and returns 0 or null, and its caller then reads the code. A call that succeeds need not reset
 * it, so the value tells something only right after a failure. The next failure on the same thread
 * overwrites it, so read it before calling anything else.
 */
#pragma once
// The last-error code of the calling thread, with Windows' numbers on every platform.
#include <cstdint>

namespace platform {

constexpr uint32_t kErrorSuccess = 0;
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorPathNotFound = 3;
constexpr uint32_t kErrorTooManyOpenFiles = 4;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kErrorNotEnoughMemory = 8;
constexpr uint32_t kErrorInvalidData = 13;
constexpr uint32_t kErrorWriteProtect = 19;
constexpr uint32_t kErrorWriteFault = 29;
constexpr uint32_t kErrorReadFault = 30;
constexpr uint32_t kErrorSharingViolation = 32;
constexpr uint32_t kErrorHandleEof = 38;
constexpr uint32_t kErrorNotSupported = 50;
constexpr uint32_t kErrorFileExists = 80;
constexpr uint32_t kErrorInvalidPassword = 86;
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorDiskFull = 112;
constexpr uint32_t kErrorInsufficientBuffer = 122;
constexpr uint32_t kErrorDirNotEmpty = 145;
constexpr uint32_t kErrorAlreadyExists = 183;
constexpr uint32_t kErrorFilenameTooLong = 206;
constexpr uint32_t kErrorBadFileType = 222;
constexpr uint32_t kErrorCantAccessFile = 1920;
constexpr uint32_t kErrorCancelled = 1223;

uint32_t LastErrorCode();
void SetLastErrorCode(uint32_t code);

}  // namespace platform
