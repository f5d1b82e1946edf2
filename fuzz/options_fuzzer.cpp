// Fuzz target: zlv's command line. The input is the arguments after the program name as they
// arrive on POSIX, separated by NUL bytes, each UTF-8 (or not). Besides crashes and sanitizer
// reports, a parse that succeeds with a combination zlv refuses is a finding.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/options.h"
#include "fuzz/fuzz_check.h"
#include "platform/path.h"

using fuzz::Require;

namespace {

std::vector<std::u16string> Arguments(const uint8_t* data, size_t size) {
  std::vector<std::u16string> args;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= bytes.size()) {
    size_t end = std::min(bytes.find('\0', start), bytes.size());
    args.push_back(platform::Utf8ToUtf16(bytes.substr(start, end - start)));
    start = end + 1;
  }
  return args;
}

bool IsBatch(ZlvCommand command) { return command == ZlvCommand::kEncrypt || command == ZlvCommand::kDecrypt; }

void RequireSound(const ZlvOptions& options, const std::vector<std::u16string>& args) {
  Require(options.codePage <= 65535, "a code page fits 16 bits");
  if (options.help || options.version) return;
  Require(options.command != ZlvCommand::kNone, "a command was named");
  Require(!options.files.empty(), "a command has files");
  Require(!(options.overwrite && options.keepBoth), "overwrite and keep-both exclude each other");
  Require(IsBatch(options.command) || (options.outputFolder.empty() && !options.overwrite && !options.keepBoth),
          "output options only for encrypt and decrypt");
  Require(options.newPasswordFile.empty() || options.command == ZlvCommand::kPasswd,
          "a new password file only for passwd");
  Require(!(options.passwordFile == u"-" && options.newPasswordFile == u"-"), "standard input read once");
  for (const auto& file : options.files)
    Require(std::find(args.begin(), args.end(), file) != args.end(), "every file is one of the arguments");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::u16string> args = Arguments(data, size);
  ZlvOptions options;
  std::u16string error;
  if (ParseOptions(args, &options, &error)) {
    RequireSound(options, args);
  } else {
    Require(!error.empty(), "a refused command line says why");
  }
  return 0;
}
