/*
 * Turns the program's arguments into a start verb and then into either a batch request or a list
 * of containers to play. ReadOptions makes the one pass over the options for both:
 * ParseCommandLine writes the result into the request, PlayContainerPaths returns paths instead.
 * FillStartRequest sets the verb's own fields first and then hands over to ParseCommandLine.
 * Clipboard entries are split and joined to the folder by the functions of clipboard_list.
 */
#include "app/command_line.h"

#include <algorithm>

#include "app/clipboard_list.h"
#include "batch/output_folder.h"

namespace {

// The command line carries Windows paths on every platform: folder and name are joined with a
// backslash, as the extension split them.
constexpr char16_t kBackslash = u'\\';

// The word must be given in lower case, since only the argument's A to Z are folded: -PATH matches
// -path, and all other characters must be equal as they stand.
bool SameWordIgnoringCase(const std::u16string& argument, const char16_t* word) {
  size_t i = 0;
  for (; word[i] != u'\0'; ++i) {
    if (i >= argument.size()) return false;
    char16_t c = argument[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != word[i]) return false;
  }
  // A longer argument such as -paths matches up to here and is refused.
  return i == argument.size();
}

struct Options {
  std::u16string folder;
  std::u16string fileName;
  std::u16string destination;
  bool hasFolder = false;  // "-path" was given, perhaps with an empty value
  bool clipboard = false;
};

std::u16string ValueAfter(const std::vector<std::u16string>& arguments, size_t i) {
  return i + 1 < arguments.size() ? arguments[i + 1] : std::u16string();
}

Options ReadOptions(const std::vector<std::u16string>& arguments) {
  Options options;
  size_t i = 2;
  while (i < arguments.size()) {
    const std::u16string& option = arguments[i];
    if (SameWordIgnoringCase(option, u"-path")) {
      // The next argument is taken whatever it looks like: after -path -clip the folder is
      // "-clip", and that -clip does not ask for the clipboard.
      options.folder = ValueAfter(arguments, i);
      options.hasFolder = true;
      i += 2;
    } else if (SameWordIgnoringCase(option, u"-file")) {
      options.fileName = ValueAfter(arguments, i);
      i += 2;
    } else if (SameWordIgnoringCase(option, u"-clip")) {
      options.clipboard = true;
      i += 1;
    } else if (SameWordIgnoringCase(option, u"-dest")) {
      options.destination = ValueAfter(arguments, i);
      i += 2;
    } else {
      break;
    }
  }
  return options;
}

}  // namespace

StartVerb ReadStartVerb(const std::vector<std::u16string>& arguments) {
  if (arguments.size() < 2) return StartVerb::kNone;
  const std::u16string& verb = arguments[1];
  if (SameWordIgnoringCase(verb, u"encrypt")) return StartVerb::kEncrypt;
  if (SameWordIgnoringCase(verb, u"decrypt")) return StartVerb::kDecrypt;
  if (SameWordIgnoringCase(verb, u"modify")) return StartVerb::kModify;
  if (SameWordIgnoringCase(verb, u"install")) return StartVerb::kInstall;
  if (SameWordIgnoringCase(verb, u"uninstall")) return StartVerb::kUninstall;
  if (SameWordIgnoringCase(verb, u"play")) return StartVerb::kPlay;
  return StartVerb::kNone;
}

void FillStartRequest(StartVerb verb, const std::vector<std::u16string>& arguments, CClipboardReader& clipboard,
                      CZelvorArgs* args) {
  switch (verb) {
    case StartVerb::kEncrypt:
      args->verb = 1;
      args->encrypt = 1;
      break;
    case StartVerb::kDecrypt:
      args->verb = 2;
      args->encrypt = 0;
      break;
    case StartVerb::kModify:
      // The encrypt field keeps the value it had.
      args->verb = 3;
      break;
    // Play lands here too: its containers come from PlayContainerPaths, not from a request.
    default:
      return;
  }
  ParseCommandLine(arguments, clipboard, args);
}

void ParseCommandLine(const std::vector<std::u16string>& arguments, CClipboardReader& clipboard, CZelvorArgs* args) {
  Options options = ReadOptions(arguments);
  // An empty -path still empties sourceFolder, while a missing one leaves it as it was.
  if (options.hasFolder) args->sourceFolder = options.folder;
  // The name needs a folder: C:\a and b.txt give C:\a\b.txt, and with either one empty no file is
  // added here.
  if (!options.fileName.empty() && !options.folder.empty()) {
    args->files.push_back(options.folder + kBackslash + options.fileName);
  }
  if (!options.destination.empty()) args->outputFolder = TrimOutputFolder(options.destination);
  if (!options.clipboard) return;
  std::u16string block;
  if (!clipboard.ReadUnicodeText(&block)) return;
  for (const std::u16string& entry : SplitClipboardList(block)) {
    args->files.push_back(ClipboardEntryPath(options.folder, entry));
  }
}

std::vector<std::u16string> PlayContainerPaths(const std::vector<std::u16string>& arguments,
                                               CClipboardReader& clipboard) {
  Options options = ReadOptions(arguments);
  std::vector<std::u16string> entries;
  if (!options.fileName.empty()) entries.push_back(options.fileName);
  std::u16string block;
  if (options.clipboard && clipboard.ReadUnicodeText(&block)) {
    for (const std::u16string& entry : SplitClipboardList(block)) entries.push_back(entry);
  }
  std::vector<std::u16string> paths;
  for (const std::u16string& entry : entries) {
    std::u16string path = ClipboardEntryPath(options.folder, entry);
    // Without a folder ClipboardEntryPath turns b.zlv into \b.zlv, so a path that differs from its
    // entry marks a bare name, while a full path passes.
    if (options.folder.empty() && path != entry) continue;  // a bare name with no folder to find it in
    // The comparison is exact, so paths that differ only in letter case both stay.
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
  }
  return paths;
}
