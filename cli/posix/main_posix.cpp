// zlv's entry on POSIX: the arguments arrive as UTF-8.
#include <sys/prctl.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "cli/messages.h"
#include "cli/system_console.h"
#include "cli/terminal.h"
#include "cli/zlv.h"
#include "platform/path.h"

namespace {

// zlv holds data keys and plaintext while it runs (mount and cat for as long as a player
// reads): no core file may write them to disk, and no other process of the user may attach
// to read them. Set before any password is read; a fork (mount --background) keeps both.
void KeepSecretsInMemory() {
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

}  // namespace

int main(int argc, char** argv) {
  KeepSecretsInMemory();
  terminal::InstallInterruptHandler();
  SetLanguage(SystemLanguage());
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.push_back(platform::Utf8ToUtf16(argv[i]));
  CSystemConsole console;
  return terminal::FinishRun(RunZlv(args, console));
}
