/*
 * Builds the list of unlocked containers that a mount shows, each under a name of its own. Build
 * tries the shared password, turns to AskOwnPassword when it is refused, and passes each unlocked
 * reader to Add, which owns it from then on. Names are given in the order of the containers, so
 * the first of two equal names stays unnumbered.
 */
#include "cli/mount_table.h"

#include "batch/fitted_name.h"
#include "batch/output_names.h"
#include "batch/password_rules.h"
#include "cli/open_reader.h"
#include "cli/messages.h"
#include "platform/errors.h"
#include "platform/path.h"

using namespace platform;

namespace {

std::u16string FileNameOf(const std::u16string& path) {
  size_t cut = path.rfind(kPathSeparator);
  return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::u16string MountName(const std::u16string& storedName, const std::u16string& containerFileName,
                         const std::function<bool(const std::u16string&)>& taken) {
  std::u16string name = FittedStoredName(storedName, containerFileName);
  if (!taken(name)) return name;
  // Ends because only finitely many names are taken: the third container with the same stored name
  // finds number 1 in use and gets number 2.
  for (uint64_t n = 1;; ++n) {
    std::u16string numbered = NumberedName(name, n);
    if (!taken(numbered)) return numbered;
  }
}

bool CMountTable::Build(const std::vector<std::u16string>& containers, const std::u16string& password,
                        CConsole& console) {
  for (const auto& path : containers) {
    if (console.Interrupted()) return false;
    auto reader = std::make_unique<CContainerReader>();
    if (!OpenReader(path, *reader, console)) continue;
    if (!reader->CheckPassword(password.c_str())) {
      Asked asked = AskOwnPassword(path, *reader, console);
      if (asked == Asked::kCancelled) return false;
      if (asked == Asked::kLeftOut) continue;
    }
    Add(path, std::move(reader));
  }
  // Ctrl+C during the last container is caught here, as the loop does not test again.
  return !console.Interrupted();
}

// As zlv decrypt asks for a container's own password: until it fits; an empty line offers
// retry, skip or cancel.
CMountTable::Asked CMountTable::AskOwnPassword(const std::u16string& path, CContainerReader& reader,
                                              CConsole& console) {
  // The error code is the one the failed CheckPassword in Build left, so keep calls that could
  // change it out from between. The container is left out and the others are still mounted.
  if (!console.Interactive() || LastErrorCode() == kErrorNotSupported) {
    ReportRefusedPassword(path, console);
    Report(console, path, Text(m_leftOut));
    return Asked::kLeftOut;
  }
  Report(console, Format(Message::kAskFilePassword, {FileNameOf(path)}));
  for (;;) {
    std::u16string typed, choice;
    if (!console.ReadLine(Text(Message::kFilePassword), true, &typed)) return Asked::kCancelled;
    // Noted before the wipe, which may empty the string. The wipe comes before any return or
    // retry.
    bool empty = typed.empty();
    bool unlocked = !empty && reader.CheckPassword(typed.c_str());
    WipePassword(&typed);
    if (unlocked) return Asked::kUnlocked;
    if (!empty) {
      ReportRefusedPassword(path, console);
      continue;
    }
    do {
      if (!console.ReadLine(Text(Message::kPasswordChoices), false, &choice)) return Asked::kCancelled;
    } while (choice != u"r" && choice != u"s" && choice != u"c");
    // "r" matches neither test and goes round the outer loop to the password prompt again.
    if (choice == u"s") {
      Report(console, path, Text(m_leftOut));
      return Asked::kLeftOut;
    }
    if (choice == u"c") return Asked::kCancelled;
  }
}

void CMountTable::Add(const std::u16string& path, std::unique_ptr<CContainerReader> reader) {
  // Compared as UTF-8, the form in which m_files keeps the names and Find looks them up.
  auto taken = [this](const std::u16string& name) { return Taken(Utf16ToUtf8(name)); };
  // The name is read before the reader is moved into the list, and the reader must already be
  // unlocked.
  std::u16string name = MountName(reader->Name(), FileNameOf(path), taken);
  m_files.push_back({Utf16ToUtf8(name), path, std::move(reader)});
}

bool CMountTable::Taken(const std::string& name) const { return Find(name) != nullptr; }

// Add keeps names distinct, so the first match is the only one. Bytes are compared exactly:
// "A.txt" and "a.txt" are two files. The result points into m_files, so do not keep it across an
// Add.
const MountedFile* CMountTable::Find(const std::string& name) const {
  for (const auto& file : m_files)
    if (file.name == name) return &file;
  return nullptr;
}
