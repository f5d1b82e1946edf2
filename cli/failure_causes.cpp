/*
 * Turns error codes into sentences in the current language. CauseOf settles the codes that need a
 * look at the path and leaves the rest to CauseMessage; the other two functions wrap its answer in
 * a longer message. Codes come in as arguments, so a caller must take the last error code before
 * making further calls.
 */
#include "cli/failure_causes.h"

#include "cli/messages.h"
#include "crypto/container_v2_layout.h"
#include "crypto/encrypt_file.h"
#include "crypto/rekey_undo.h"
#include "job/large_file.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/path.h"

using namespace platform;

namespace {

// Codes that mean the same to the user share a message, and any code not listed ends at
// kCauseOther.
Message CauseMessage(uint32_t errorCode) {
  switch (errorCode) {
    case kErrorAccessDenied:
    case kErrorWriteProtect: return Message::kCauseAccessDenied;
    case kErrorFileNotFound: return Message::kCauseFileNotFound;
    case kErrorPathNotFound: return Message::kCausePathNotFound;
    case kErrorSharingViolation: return Message::kCauseInUse;
    case kErrorFileExists:
    case kErrorAlreadyExists: return Message::kCauseExists;
    case kErrorDiskFull: return Message::kCauseDiskFull;
    case kErrorInvalidData: return Message::kCauseNotAContainer;
    case kErrorFilenameTooLong: return Message::kCauseNameTooLong;
    case kErrorInterruptedRekey: return Message::kInterruptedPasswordChange;
    case kErrorDamagedContainer: return Message::kCauseDamaged;
    case kErrorRekeyInProgress: return Message::kPasswordChangeRunning;
    case kErrorBadFileType: return Message::kCauseNotRegularFile;
    case kErrorTooManyOpenFiles: return Message::kCauseTooManyOpenFiles;
    default: return Message::kCauseOther;
  }
}

}  // namespace

std::u16string CauseOf(uint32_t errorCode, const std::u16string& path) {
  if (errorCode == kErrorAccessDenied && IsFolder(path)) return Text(Message::kCauseIsFolder);
  if (errorCode == kErrorUntrustedRekeyUndo) return Format(Message::kUntrustedUndoFile, {RekeyUndoPath(path)});
  // The number is handed over for every cause; Format ignores a value whose placeholder the text
  // does not contain.
  return Format(CauseMessage(errorCode), {Utf8ToUtf16(std::to_string(errorCode))});
}

std::u16string OpenFailure(uint32_t errorCode, const std::u16string& path) {
  if (errorCode == kErrorInvalidData) return Text(Message::kCauseNotAContainer);
  return Format(Message::kOpenFailed, {CauseOf(errorCode, path)});
}

// The job opens its source first, then creates its output: the source is looked at again, as
// the job opened it, and when it opens the output was the trouble.
std::u16string WhyJobNotPrepared(bool encrypt, const std::u16string& source, const std::u16string& destination,
                                 uint32_t errorCode) {
  // These opens replace the system's last error code, but errorCode is a copy and keeps the job's.
  CEncryptFile container;
  CLargeFile plainFile;
  bool sourceOpens = encrypt ? plainFile.OpenForReading(source.c_str()) : container.OpenForReading(source.c_str());
  if (!sourceOpens) {
    // Taken straight after the failed open, before CauseOf looks at the path and may change it.
    uint32_t sourceError = LastErrorCode();
    if (!encrypt && sourceError == kErrorInvalidData) return Text(Message::kNotAContainer);
    return Format(Message::kCannotOpenSource, {CauseOf(sourceError, source)});
  }
  // The source opens now, so the job's code is put down to the destination and explained with that
  // path.
  return Format(Message::kCannotCreateOutput, {destination, CauseOf(errorCode, destination)});
}
