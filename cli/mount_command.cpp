/*
 * Unlocks the containers into a table, then serves it until the unmount; the table lives on this
 * stack frame throughout.
 */
#include "cli/mount_command.h"

#include "batch/password_rules.h"
#include "cli/mount_service.h"
#include "cli/mount_table.h"
#include "cli/messages.h"
#include "platform/file_system.h"

int RunMount(const std::vector<std::u16string>& containers, const std::u16string& mountPoint,
             std::u16string* password, bool background, bool quiet, CConsole& console) {
  CMountTable table(Message::kNotMounted);
  bool built = table.Build(containers, *password, console);
  // Wiped before the result is looked at, so the early returns leave no password behind either.
  WipePassword(password);
  if (!built) {
    Report(console, Text(console.Interrupted() ? Message::kInterrupted : Message::kCancelled));
    return console.Interrupted() ? 130 : 1;
  }
  if (table.Files().empty()) {
    Report(console, Text(Message::kNothingToMount));
    return 1;
  }
  return ServeMount(table, mountPoint, background, quiet, console);
}
