#include "app/play/player_launch.h"

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool EndsWithExe(const std::u16string& path) {
  if (path.size() < 4) return false;
  std::u16string end;
  for (size_t i = path.size() - 4; i < path.size(); ++i) end += Lower(path[i]);
  return end == u".exe";
}

// "C:\..." or "\\server\...": nothing the system would look for along a search path.
bool IsFullPath(const std::u16string& path) {
  bool drive = path.size() > 2 && ((Lower(path[0]) >= u'a' && Lower(path[0]) <= u'z') && path[1] == u':' &&
                                   path[2] == u'\\');
  bool unc = path.size() > 2 && path[0] == u'\\' && path[1] == u'\\';
  return drive || unc;
}

// The program part of a command and where its arguments begin; false when there is none.
bool SplitProgram(const std::u16string& command, const std::function<bool(const std::u16string&)>& exists,
                  std::u16string* program, size_t* rest) {
  size_t start = 0;
  while (start < command.size() && IsBlank(command[start])) ++start;
  if (start == command.size()) return false;
  if (command[start] == u'"') {
    size_t end = command.find(u'"', start + 1);
    if (end == std::u16string::npos) return false;
    *program = command.substr(start + 1, end - start - 1);
    *rest = end + 1;
    return true;
  }
  // Unquoted: each blank may end the path; the first such prefix that names an .exe wins.
  for (size_t end = start; end <= command.size(); ++end) {
    if (end < command.size() && !IsBlank(command[end])) continue;
    std::u16string candidate = command.substr(start, end - start);
    if (EndsWithExe(candidate) && exists(candidate)) {
      *program = candidate;
      *rest = end;
      return true;
    }
  }
  size_t end = start;
  while (end < command.size() && !IsBlank(command[end])) ++end;
  *program = command.substr(start, end - start);
  *rest = end;
  return true;
}

// The arguments with the link in the place of the file; *placed tells whether it found one.
std::u16string SubstituteLink(const std::u16string& arguments, const std::u16string& link, bool* placed) {
  std::u16string out;
  *placed = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    char16_t c = arguments[i];
    if (c != u'%' || i + 1 == arguments.size()) {
      out += c;
      continue;
    }
    char16_t next = Lower(arguments[++i]);
    if (next == u'%') {
      out += u'%';
    } else if (next == u'1' || next == u'l' || next == u'v') {
      out += link;
      *placed = true;
    }
    // %*, %2 to %9, %I, %D and the like: there is nothing else to give, so nothing is put in.
  }
  return out;
}

bool SafeLink(const std::u16string& link) {
  if (link.empty()) return false;
  for (char16_t c : link)
    if (c <= u' ' || c == u'"' || c == 0x7f) return false;
  return true;
}

}  // namespace

PlayerLaunch PlayerLaunchFor(const std::u16string& registeredCommand, const std::u16string& link,
                             const std::function<bool(const std::u16string&)>& exists) {
  PlayerLaunch launch;
  std::u16string program;
  size_t rest = 0;
  if (!SafeLink(link) || !SplitProgram(registeredCommand, exists, &program, &rest)) return launch;
  if (!IsFullPath(program) || !EndsWithExe(program) || program.find(u'%') != std::u16string::npos) return launch;
  bool placed = false;
  std::u16string arguments = SubstituteLink(registeredCommand.substr(rest), link, &placed);
  while (!arguments.empty() && IsBlank(arguments.back())) arguments.pop_back();
  if (!placed) arguments += u" \"" + link + u"\"";
  launch.browser = false;
  launch.application = program;
  launch.commandLine = u"\"" + program + u"\"" + arguments;
  return launch;
}
