// zlv.exe's entry: wmain (linked with -municode), so the arguments arrive as UTF-16 whatever
// the ANSI code page.
#include <string>
#include <vector>

#include "cli/messages.h"
#include "cli/system_console.h"
#include "cli/terminal.h"
#include "cli/zlv.h"

int wmain(int argc, wchar_t** argv) {
  terminal::InstallInterruptHandler();
  SetLanguage(SystemLanguage());
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
  CSystemConsole console;
  return terminal::FinishRun(RunZlv(args, console));
}
