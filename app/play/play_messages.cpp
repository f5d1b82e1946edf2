/*
 * Builds the error text for a container that did not open, with the path on its own line. Related
 * codes share one message, and a code without one is shown by its number.
 */
#include "app/play/play_messages.h"

#include "platform/errors.h"
#include "platform/path.h"

std::u16string OpenFailureText(const std::u16string& path, uint32_t errorCode) {
  switch (errorCode) {
    case platform::kErrorInvalidData:
    case platform::kErrorHandleEof:
      return path + u"\r\n不是有效的加密文件。";
    case platform::kErrorAccessDenied:
    case platform::kErrorSharingViolation:
      return path + u"\r\n没有读取该文件的权限，或文件正被其他程序独占。";
    case platform::kErrorFileNotFound:
    case platform::kErrorPathNotFound:
      return path + u"\r\n文件不存在。";
    default:
      return path + u"\r\n无法打开该文件（错误 " + platform::Utf8ToUtf16(std::to_string(errorCode)) + u"）。";
  }
}
