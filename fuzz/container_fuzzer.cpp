// Fuzz target: a container given as bytes goes through the reader the way the batch and the file
// job use it (Open, CheckPassword, BeginData, then ReadData over the data region in the job's
// chunks), and through ChangePassword on a copy. Besides crashes and sanitizer reports, a broken
// promise of the reader is a finding: a refusal that is not invalid data, a validated container
// whose data region cannot be read whole, a password change that touches more than the key block
// and the check value, or one that loses the data key. The random-access reader must refuse and
// accept the same containers and give the same plain bytes, over any range.
//
// The seeds (make_fuzz_corpus) are containers under the password "pw".
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "crypto/container_reader.h"
#include "crypto/encrypt_file.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_file.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/file.h"

using namespace platform;
using fuzz::Require;

namespace {

constexpr char16_t kPassword[] = u"pw";
constexpr char16_t kNewPassword[] = u"new";
constexpr uint32_t kJobBufferSize = 20480;

uint32_t Overhead(const std::string& bytes) { return uint8_t(bytes[4]) | uint8_t(bytes[5]) << 8; }
bool HasCheckValue(const std::string& bytes) { return (bytes[11] & 0x02) != 0; }

void RequireRefusal(const CEncryptFile& container) {
  Require(container.m_hFile == nullptr, "a refused container leaves no handle open");
  Require(LastErrorCode() == kErrorInvalidData, "Open refuses a readable file only as invalid data (13)");
}

void RequireConsistent(const CEncryptFile& container, const std::string& bytes) {
  uint64_t region = container.m_dataSize + static_cast<uint64_t>(container.m_padCount);
  Require(container.m_fileSize == bytes.size(), "m_fileSize is the file's size");
  Require(region + Overhead(bytes) == bytes.size(), "data region, header and trailer make up the file");
  Require(region % container.m_blockSize == 0, "the data region holds whole blocks");
  Require(container.m_padCount < container.m_blockSize, "the filler is shorter than a block");
  Require(std::find(container.m_name, container.m_name + kNameUnits, u'\0') != container.m_name + kNameUnits,
          "the stored name is terminated inside its buffer");
}

// Reads the data region as the file job does: chunks of whole blocks up to the job's buffer,
// into a buffer of exactly that size so that any write past it is reported.
void ReadDataRegion(CEncryptFile& container, std::string* firstBlock, std::string* plain = nullptr) {
  if (!container.BeginData()) {
    Require(container.m_keySize != 16 && LastErrorCode() == kErrorNotSupported,
            "an unlocked container with 16-byte keys begins its data");
    return;
  }
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[kJobBufferSize]);
  uint32_t chunkLimit = kJobBufferSize - kJobBufferSize % container.m_blockSize;
  uint64_t remaining = container.m_dataSize + static_cast<uint64_t>(container.m_padCount);
  while (remaining != 0) {
    uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(remaining, chunkLimit));
    uint32_t read = container.ReadData(buffer.get(), chunk);
    Require(read == chunk, "a validated data region reads whole");
    if (firstBlock && firstBlock->empty()) firstBlock->assign(reinterpret_cast<char*>(buffer.get()), 16);
    if (plain) plain->append(reinterpret_cast<char*>(buffer.get()), read);
    remaining -= read;
  }
  if (plain) plain->resize(container.m_dataSize);
}

// The first deciphered block under password, or empty when there is none to read.
std::string FirstBlock(const std::u16string& path, const char16_t* password) {
  CEncryptFile container;
  std::string block;
  if (container.Open(path.c_str()) && container.CheckPassword(password)) ReadDataRegion(container, &block);
  return block;
}

// The same container through the random-access reader: the same name, size and password
// verdict, and the plain bytes of the job's read in one call and over ranges the input picks.
void ReadAtRandom(const std::u16string& path, const char16_t* password, const CEncryptFile& container,
                  const std::string& plain, const std::string& bytes) {
  CContainerReader reader;
  Require(reader.Open(path.c_str()) == 1, "the random-access reader opens what the container code opens");
  Require(std::u16string(reader.Name()) == container.m_name, "both readers show the same stored name");
  Require(reader.PlainSize() == container.m_dataSize, "both readers give the same plain size");
  if (!password) {
    Require(!reader.CheckPassword(kPassword) && !reader.CheckPassword(u"other"), "no password fits either reader");
    return;
  }
  int unlocked = reader.CheckPassword(password);
  Require(unlocked || (container.m_keySize != 16 && LastErrorCode() == kErrorNotSupported),
          "the password that fits the container code unlocks the reader");
  if (!unlocked) return;
  std::string whole(plain.size() + 1, '\0');
  uint32_t done = 0;
  Require(reader.Read(0, &whole[0], static_cast<uint32_t>(whole.size()), &done) && done == plain.size() &&
              whole.compare(0, done, plain) == 0,
          "the reader gives the plain bytes whole, and none past them");
  for (size_t i = 28; i + 4 <= bytes.size() && i < 28 + 64; i += 4) {  // ranges from the input's own bytes
    uint64_t offset = (uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8) % (plain.size() + 2);
    uint32_t count = uint8_t(bytes[i + 2]) | uint8_t(bytes[i + 3]) << 8;
    std::string range(count, '\0');
    std::string expected = offset < plain.size() ? plain.substr(offset, count) : std::string();
    Require(reader.Read(offset, &range[0], count, &done) && range.compare(0, done, expected) == 0 &&
                done == expected.size(),
            "a range reads as the same bytes of the plain file");
  }
}

void ReadAsTheJobDoes(const std::u16string& path, const std::string& bytes) {
  CEncryptFile container;
  Require(container.Open(path.c_str()) == 1, "validation does not depend on the code page");
  RequireConsistent(container, bytes);
  // libFuzzer learns check values from the comparison, so any password may be the right one.
  const char16_t* password = container.CheckPassword(u"other") ? u"other" : nullptr;
  Require(password || container.m_keyReady == 0, "a password that does not fit unlocks nothing");
  if (!password && container.CheckPassword(kPassword)) password = kPassword;
  std::string plain;
  if (password) ReadDataRegion(container, nullptr, &plain);
  container.Close();  // it holds the file with write access, which the reader's sharing excludes
  ReadAtRandom(path, password, container, plain, bytes);
}

// Only the key block, bit 2 of the flags and the check value may change; the data key stays.
void ChangePasswordOnCopy(const std::string& bytes) {
  std::u16string path = fuzz::ScratchPath("copy.zlv");
  Require(fuzz::WriteWholeFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
          "the scratch folder takes the copy");
  std::string firstBlock = FirstBlock(path, kPassword);
  CEncryptFile container;
  Require(container.Open(path.c_str()) == 1, "a copy opens as the original did");
  int changed = container.ChangePassword(kPassword, kNewPassword);
  container.Close();
  std::string after = fuzz::ReadWholeFile(path);
  if (!changed) {
    Require(after == bytes, "a refused password change writes nothing");
    return;
  }
  size_t tail = HasCheckValue(bytes) ? 16 : 0;
  Require(after.size() == bytes.size(), "a password change keeps the size");
  Require(after.compare(0, 11, bytes, 0, 11) == 0, "a password change keeps magic, lengths and sizes");
  Require(after[11] == (bytes[11] | 0x04), "a password change keeps the flags and sets bit 2");
  Require(after.compare(28, after.size() - 28 - tail, bytes, 28, bytes.size() - 28 - tail) == 0,
          "a password change leaves the data region and the stored name alone");
  Require(FirstBlock(path, kNewPassword) == firstBlock, "the new password opens the same data key");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string path = fuzz::ScratchPath("input.zlv");
  Require(fuzz::WriteWholeFile(path, data, size), "the scratch folder takes the input");
  std::string bytes(reinterpret_cast<const char*>(data), size);

  // Open alone, as the file list and the password dialogs inspect a container, under a
  // single-byte code page; the rest under code page 936, whose stored names are multi-byte.
  SetAnsiCodePage(1252);
  CEncryptFile inspected;
  SetLastErrorCode(0);
  if (!inspected.Open(path.c_str())) {
    RequireRefusal(inspected);
    CContainerReader reader;
    Require(!reader.Open(path.c_str()) && LastErrorCode() == kErrorInvalidData,
            "the random-access reader refuses what the container code refuses, as invalid data");
    return 0;
  }
  RequireConsistent(inspected, bytes);
  inspected.Close();

  SetAnsiCodePage(936);
  ReadAsTheJobDoes(path, bytes);
  ChangePasswordOnCopy(bytes);
  SetAnsiCodePage(0);
  return 0;
}
