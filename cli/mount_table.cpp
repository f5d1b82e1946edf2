#include "cli/mount_table.h"

#include "batch/output_names.h"
#include "batch/password_rules.h"
#include "cli/open_reader.h"
#include "cli/messages.h"
#include "platform/errors.h"
#include "platform/path.h"

using namespace platform;

namespace {

constexpr size_t kMaxNameBytes = 255;  // a name's length limit on Linux file systems

size_t Utf8Length(const std::u16string& text) { return Utf16ToUtf8(text).size(); }

// Cuts the stem, character by character, until the name with room for a "(n)" fits; the
// extension stays, so that players still know the file.
std::u16string FitName(const std::u16string& name) {
  constexpr size_t kRoom = 8;
  if (Utf8Length(name) + kRoom <= kMaxNameBytes) return name;
  size_t dot = name.rfind(u'.');
  std::u16string stem = dot == std::u16string::npos ? name : name.substr(0, dot);
  std::u16string extension = dot == std::u16string::npos ? std::u16string() : name.substr(dot);
  if (Utf8Length(extension) + kRoom + 1 > kMaxNameBytes) extension.clear();
  while (!stem.empty() && Utf8Length(stem + extension) + kRoom > kMaxNameBytes) {
    stem.pop_back();
    if (!stem.empty() && stem.back() >= 0xD800 && stem.back() <= 0xDBFF) stem.pop_back();
  }
  return stem + extension;
}

// A name cut to nothing, "." or ".." names no file: the kernel would fail the whole listing.
bool NamesNoFile(const std::u16string& name) { return name.empty() || name == u"." || name == u".."; }

std::u16string FileNameOf(const std::u16string& path) {
  size_t cut = path.rfind(kPathSeparator);
  return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::u16string MountName(const std::u16string& storedName, const std::u16string& containerFileName,
                         const std::function<bool(const std::u16string&)>& taken) {
  std::u16string name = FitName(SafeOutputName(storedName, containerFileName));
  if (NamesNoFile(name)) name = FitName(SafeOutputName(u"", containerFileName));
  if (NamesNoFile(name)) name = u"output";
  if (!taken(name)) return name;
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
  return !console.Interrupted();
}

// As zlv decrypt asks for a container's own password: until it fits; an empty line offers
// retry, skip or cancel.
CMountTable::Asked CMountTable::AskOwnPassword(const std::u16string& path, CContainerReader& reader,
                                              CConsole& console) {
  if (!console.Interactive() || LastErrorCode() == kErrorNotSupported) {
    ReportRefusedPassword(path, console);
    Report(console, path, Text(Message::kLeftOut));
    return Asked::kLeftOut;
  }
  Report(console, Format(Message::kAskFilePassword, {FileNameOf(path)}));
  for (;;) {
    std::u16string typed, choice;
    if (!console.ReadLine(Text(Message::kFilePassword), true, &typed)) return Asked::kCancelled;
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
    if (choice == u"s") {
      Report(console, path, Text(Message::kLeftOut));
      return Asked::kLeftOut;
    }
    if (choice == u"c") return Asked::kCancelled;
  }
}

void CMountTable::Add(const std::u16string& path, std::unique_ptr<CContainerReader> reader) {
  auto taken = [this](const std::u16string& name) { return Taken(Utf16ToUtf8(name)); };
  std::u16string name = MountName(reader->Name(), FileNameOf(path), taken);
  m_files.push_back({Utf16ToUtf8(name), path, std::move(reader)});
}

bool CMountTable::Taken(const std::string& name) const { return Find(name) != nullptr; }

const MountedFile* CMountTable::Find(const std::string& name) const {
  for (const auto& file : m_files)
    if (file.name == name) return &file;
  return nullptr;
}
