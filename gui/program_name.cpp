/*
 * Turns the running executable's path into a name fit for display.
 */
#include "gui/program_name.h"

#include "platform/file_system.h"
#include "platform/path.h"

std::u16string ProgramNameFromPath(const std::u16string& executablePath) {
  std::u16string name = platform::FileNamePart(executablePath);
  size_t dot = name.rfind(u'.');
  // Cuts at the last dot: a.b.exe gives a.b.
  return dot == std::u16string::npos ? name : name.substr(0, dot);
}

std::u16string ProgramName() { return ProgramNameFromPath(platform::OwnExecutablePath()); }
