// CRijndael's block calls: many blocks at once, on the processor's AES instructions where the
// block is 16 bytes and the processor has them, otherwise one EncryptBlock or DecryptBlock each.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "crypto/rijndael.h"
#include "crypto/rijndael_aesni.h"
#include "crypto/rijndael_bulk.h"

namespace {

// The gate for both the first choice and SelectBulkPath. In a build without the AES-instruction
// code only kGeneric passes, whatever cpu says, so the block calls never get a path they cannot
// run.
bool Supported(BulkPath path, const CpuFeatures& cpu) {
#ifdef ZELVOR_X86_AES
  switch (path) {
    case BulkPath::kGeneric: return true;
    case BulkPath::kAesNi: return cpu.aes;
    case BulkPath::kVaes: return cpu.vaes256;
  }
  return false;
#else
  return path == BulkPath::kGeneric;
#endif
}

// The environment is read once, at the first call. Changing the variable later has no effect, and
// ForceGenericBulkPath(false) comes back to this same stored result.
BulkPath FirstChoice() {
  static const BulkPath path = ChooseBulkPath(std::getenv("ZELVOR_GENERIC_AES"), ProcessorFeatures());
  return path;
}

std::atomic<BulkPath>& Active() {
  static std::atomic<BulkPath> active{FirstChoice()};
  return active;
}

}  // namespace

// Only the exact text "1" forces the generic engine; "0", "" or "true" leave the choice to the
// processor. The widest path is tried first, because a processor with VAES would pass the AES-NI
// test too.
BulkPath ChooseBulkPath(const char* genericSetting, const CpuFeatures& cpu) {
  if (genericSetting != nullptr && std::strcmp(genericSetting, "1") == 0) return BulkPath::kGeneric;
  if (Supported(BulkPath::kVaes, cpu)) return BulkPath::kVaes;
  if (Supported(BulkPath::kAesNi, cpu)) return BulkPath::kAesNi;
  return BulkPath::kGeneric;
}

// Relaxed order is enough: no other data is published through this value, and a block call that
// still sees the old path produces the same bytes.
BulkPath ActiveBulkPath() { return Active().load(std::memory_order_relaxed); }

const char* BulkPathName(BulkPath path) {
  switch (path) {
    case BulkPath::kGeneric: return "generic";
    case BulkPath::kAesNi: return "aesni";
    case BulkPath::kVaes: return "vaes";
  }
  return "?";
}

bool SelectBulkPath(BulkPath path) {
  if (!Supported(path, ProcessorFeatures())) return false;
  Active().store(path, std::memory_order_relaxed);
  return true;
}

void ForceGenericBulkPath(bool generic) { SelectBulkPath(generic ? BulkPath::kGeneric : FirstChoice()); }

// A schedule with 4-column blocks always has 10, 12 or 14 rounds (no schedule has 0 columns).
void CRijndael::EncryptBlocks(const uint8_t* in, uint8_t* out, size_t count) {
#ifdef ZELVOR_X86_AES
  if (m_nb == 4) {
    switch (ActiveBulkPath()) {
      case BulkPath::kVaes: VaesEncryptBlocks(m_roundKeys, m_nr, in, out, count); return;
      case BulkPath::kAesNi: AesNiEncryptBlocks(m_roundKeys, m_nr, in, out, count); return;
      case BulkPath::kGeneric: break;
    }
  }
#endif
  // Without a schedule size is 0 and EncryptBlock returns without writing, so out stays untouched.
  const size_t size = static_cast<size_t>(BlockSize());
  for (size_t i = 0; i < count; ++i) EncryptBlock(in + i * size, out + i * size);
}

void CRijndael::DecryptBlocks(const uint8_t* in, uint8_t* out, size_t count) {
#ifdef ZELVOR_X86_AES
  // The path functions derive their inverse round keys from m_roundKeys on each call, so one call
  // for many blocks costs less than many calls for one.
  if (m_nb == 4) {
    switch (ActiveBulkPath()) {
      case BulkPath::kVaes: VaesDecryptBlocks(m_roundKeys, m_nr, in, out, count); return;
      case BulkPath::kAesNi: AesNiDecryptBlocks(m_roundKeys, m_nr, in, out, count); return;
      case BulkPath::kGeneric: break;
    }
  }
#endif
  const size_t size = static_cast<size_t>(BlockSize());
  for (size_t i = 0; i < count; ++i) DecryptBlock(in + i * size, out + i * size);
}
