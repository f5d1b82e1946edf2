/*
 * Opens a container and turns each failure into one message on the console. The overload with a
 * password calls the plain one first, so a password is judged only on a container that opened.
 */
#include "cli/open_reader.h"

#include "cli/failure_causes.h"
#include "cli/messages.h"
#include "crypto/container_v2_layout.h"
#include "platform/errors.h"

bool OpenReader(const std::u16string& path, CContainerReader& reader, CConsole& console) {
  if (reader.Open(path.c_str())) return true;
  Report(console, path, OpenFailure(platform::LastErrorCode(), path));
  return false;
}

bool OpenReader(const std::u16string& path, const std::u16string& password, CContainerReader& reader,
                CConsole& console) {
  if (!OpenReader(path, reader, console)) return false;
  if (reader.CheckPassword(password.c_str())) return true;
  ReportRefusedPassword(path, console);
  return false;
}

// Only 16 bytes of data key are stored: a container claiming a longer key opens but cannot be read.
void ReportRefusedPassword(const std::u16string& path, CConsole& console) {
  // Read before anything else runs, because a later system call could replace the code
  // CheckPassword left.
  uint32_t error = platform::LastErrorCode();
  if (error == kErrorDamagedContainer) {
    Report(console, path, Text(Message::kCauseDamaged));
    return;
  }
  bool unsupported = error == platform::kErrorNotSupported;
  Report(console, path, Text(unsupported ? Message::kKeySizeUnsupported : Message::kWrongPassword));
}
