// Fuzz target: zlv's password files. The input is the file's bytes, read both from a file and
// from standard input ("--password-file -"). Besides crashes and sanitizer reports, a finding is:
// the two ways disagreeing, an accepted password that is not the file's first line as written
// (less a byte order mark and the line end), or a refusal that leaves a password or says nothing.
#include <cstdint>
#include <string>

#include "cli/password_source.h"
#include "cli/passwords.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_file.h"
#include "platform/path.h"
#include "tests/cli/scripted_console.h"

using fuzz::Require;

namespace {

// The first line as the file holds it: without a UTF-8 byte order mark, LF, or CR before it.
std::string FirstLine(const std::string& bytes) {
  size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  size_t end = bytes.find('\n', start);
  if (end == std::string::npos) end = bytes.size();
  if (end > start && bytes[end - 1] == '\r') --end;
  return bytes.substr(start, end - start);
}

Obtained ReadFrom(const std::u16string& path, const std::string& input, std::u16string* password, int* errors) {
  test_support::CScriptedConsole console;
  console.input = input;
  Obtained obtained = ReadPasswordFile(console, path, password);
  *errors = static_cast<int>(console.errors.size());
  return obtained;
}

void RequireSound(Obtained obtained, const std::u16string& password, int errors, const std::string& bytes) {
  if (obtained == Obtained::kOk) {
    Require(errors == 0, "an accepted password file says nothing");
    Require(password.find(u'\0') == std::u16string::npos, "a password holds no NUL");
    Require(platform::Utf16ToUtf8(password) == FirstLine(bytes), "the password is the first line as written");
    Require(password.size() <= kMaxPasswordLineBytes, "a password is no longer than the longest line");
  } else {
    Require(obtained == Obtained::kRefused, "a password file is accepted or refused");
    Require(password.empty(), "a refused password file leaves no password");
    Require(errors == 1, "a refused password file says why, once");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::u16string path = fuzz::ScratchPath("password.txt");
  Require(fuzz::WriteWholeFile(path, data, size), "the scratch folder takes the input");

  std::u16string fromFile, fromInput;
  int fileErrors = 0, inputErrors = 0;
  Obtained file = ReadFrom(path, "", &fromFile, &fileErrors);
  Obtained input = ReadFrom(u"-", bytes, &fromInput, &inputErrors);
  RequireSound(file, fromFile, fileErrors, bytes);
  RequireSound(input, fromInput, inputErrors, bytes);
  Require(file == input && fromFile == fromInput, "a file and standard input give the same password");
  return 0;
}
