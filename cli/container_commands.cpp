#include "cli/container_commands.h"

#include <cstdio>
#include <functional>

#include "batch/batch_messages.h"
#include "cli/progress_line.h"
#include "cli/texts.h"
#include "crypto/encrypt_file.h"
#include "platform/file.h"
#include "platform/path.h"

using namespace platform;

namespace {

// Runs one step per container; a step returns whether its container gave the result asked for.
int ForEachContainer(const std::vector<std::u16string>& containers, CConsole& console,
                     const std::function<bool(const std::u16string&)>& step) {
  bool allDone = true;
  for (const auto& path : containers) {
    if (console.Interrupted()) break;
    if (!step(path)) allDone = false;
  }
  if (console.Interrupted()) {
    Report(console, texts::kInterrupted);
    return 130;
  }
  return allDone ? 0 : 1;
}

std::u16string Number(uint64_t value) { return Utf8ToUtf16(std::to_string(value)); }

// The header's fields as stored, read apart from the container object, which keeps only what it
// uses of them.
std::u16string HeaderFields(const std::u16string& path) {
  uint8_t header[kHeaderSize] = {};
  uint32_t done = 0;
  FileHandle file = FileOpen(path.c_str(), kAccessRead, kShareReadWrite, kOpenExisting);
  bool read = file && FileRead(file, header, kHeaderSize, &done) && done == kHeaderSize;
  if (file) FileClose(file);
  if (!read) return std::u16string();
  char text[160];
  std::snprintf(text, sizeof text, "blockSize %u  keySize %u  padCount %u  flags 0x%02X  nameLength %u  overhead %u",
                header[8], header[9], header[10], header[11], header[6] | (header[7] << 8), header[4] | (header[5] << 8));
  return Utf8ToUtf16(text);
}

bool ShowInfo(const std::u16string& path, bool quiet, CConsole& console) {
  CEncryptFile container;
  if (!container.Open(path.c_str())) {
    Report(console, path, texts::kOpenFailed);
    return false;
  }
  std::u16string name = Printable(container.m_name);
  uint64_t plainSize = container.m_dataSize, fileSize = container.m_fileSize;
  container.Close();
  if (quiet) return true;
  console.Output(path);
  console.Output(texts::kInfoStoredName + name);
  console.Output(texts::kInfoPlainSize + Number(plainSize) + texts::kInfoBytes);
  console.Output(texts::kInfoFileSize + Number(fileSize) + texts::kInfoBytes);
  console.Output(u"  " + HeaderFields(path));
  return true;
}

// Opens the container and tests the password, reporting whichever fails.
bool OpenWithPassword(const std::u16string& path, const std::u16string& password, CEncryptFile& container,
                      CConsole& console) {
  if (!container.Open(path.c_str())) {
    Report(console, path, texts::kOpenFailed);
    return false;
  }
  if (!container.CheckPassword(password.c_str())) {
    Report(console, path, texts::kWrongPassword);
    return false;
  }
  return true;
}

bool CheckOne(const std::u16string& path, const std::u16string& password, bool quiet, CConsole& console) {
  CEncryptFile container;
  if (!OpenWithPassword(path, password, container, console)) return false;
  if (!quiet) console.Output(path + u": " + texts::kPasswordRight);
  return true;
}

// A wrong old password and a failed write both make ChangePassword return 0; the password is
// tested first so that a write that failed is not reported as a wrong password.
bool ChangeOne(const std::u16string& path, const std::u16string& oldPassword, const std::u16string& newPassword,
               bool quiet, CConsole& console) {
  CEncryptFile container;
  if (!OpenWithPassword(path, oldPassword, container, console)) return false;
  if (!container.ChangePassword(oldPassword.c_str(), newPassword.c_str())) {
    Report(console, path, kDiskWriteError);
    return false;
  }
  container.Close();
  if (!quiet) console.Output(path + u": " + texts::kDone);
  return true;
}

}  // namespace

int RunInfo(const std::vector<std::u16string>& containers, bool quiet, CConsole& console) {
  return ForEachContainer(containers, console, [&](const std::u16string& path) { return ShowInfo(path, quiet, console); });
}

int RunCheck(const std::vector<std::u16string>& containers, const std::u16string& password, bool quiet,
             CConsole& console) {
  return ForEachContainer(containers, console,
                          [&](const std::u16string& path) { return CheckOne(path, password, quiet, console); });
}

int RunPasswd(const std::vector<std::u16string>& containers, const std::u16string& oldPassword,
              const std::u16string& newPassword, bool quiet, CConsole& console) {
  return ForEachContainer(containers, console, [&](const std::u16string& path) {
    return ChangeOne(path, oldPassword, newPassword, quiet, console);
  });
}
