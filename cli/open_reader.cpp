#include "cli/open_reader.h"

#include "cli/texts.h"
#include "platform/errors.h"

bool OpenReader(const std::u16string& path, CContainerReader& reader, CConsole& console) {
  if (reader.Open(path.c_str())) return true;
  Report(console, path, texts::kOpenFailed);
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
  bool unsupported = platform::LastErrorCode() == platform::kErrorNotSupported;
  Report(console, path, unsupported ? texts::kKeySizeUnsupported : texts::kWrongPassword);
}
