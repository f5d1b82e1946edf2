// zlv's entry on POSIX: the arguments arrive as UTF-8.
#include <string>
#include <vector>

#include "cli/messages.h"
#include "cli/system_console.h"
#include "cli/terminal.h"
#include "cli/zlv.h"
#include "platform/path.h"

int main(int argc, char** argv) {
  terminal::InstallInterruptHandler();
  SetLanguage(SystemLanguage());
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.push_back(platform::Utf8ToUtf16(argv[i]));
  CSystemConsole console;
  return RunZlv(args, console);
}
