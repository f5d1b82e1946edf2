/*
 * Derives, keeps and applies the keys of a format 2 container. A password key comes from
 * PasswordKeyV2 when reading or WritingKeyV2 when writing; it opens or seals the file key in the
 * header, and DeriveContentKeys turns the file key into the data and name keys. Password keys stay
 * in one process-wide list under a mutex, since deriving one is slow by design.
 */
#include "crypto/container_v2_keys.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "crypto/password_keys.h"
#include "platform/errors.h"
#include "platform/path.h"

using namespace platform;

namespace {

struct KeptKey {
  std::string password;  // UTF-8
  uint8_t salt[kV2SaltSize];
  Argon2Cost cost;
  uint8_t key[kStrongKeySize];
  bool forWriting;  // its salt was made by this run, for the containers it writes
};

void Wipe(KeptKey& kept) {
  if (!kept.password.empty()) SecureWipe(&kept.password[0], kept.password.size());
  SecureWipe(kept.key, sizeof kept.key);
}

// A run uses few passwords; the oldest key goes when more than this are kept.
constexpr size_t kMaxKeptKeys = 16;

// Whoever touches keys must hold lock; Clear does not take it. The destructor wipes what is left
// when the process ends normally.
class KeptKeys {
 public:
  ~KeptKeys() { Clear(); }
  std::mutex lock;
  std::vector<KeptKey> keys;
  void Clear() {
    for (KeptKey& kept : keys) Wipe(kept);
    keys.clear();
  }
};

KeptKeys& Kept() {
  static KeptKeys kept;
  return kept;
}

bool SameCost(const Argon2Cost& a, const Argon2Cost& b) {
  return a.passes == b.passes && a.memoryKiB == b.memoryKiB && a.lanes == b.lanes;
}

int Fail(uint32_t code) {
  SetLastErrorCode(code);
  return 0;
}

const char kDataInfo[] = "zelvor v2 data";
const char kNameInfo[] = "zelvor v2 name";

}  // namespace

int WritingKeyV2(const char16_t* password, const Argon2Cost& cost, uint8_t salt[kV2SaltSize],
                 uint8_t key[kStrongKeySize]) {
  if (!CostWithinLimits(cost)) return Fail(kErrorInvalidParameter);
  {
    KeptKeys& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    std::string typed = Utf16ToUtf8(password);
    bool found = false;
    for (KeptKey& k : kept.keys) {
      // A key kept from reading a container is passed over, because its salt came from that
      // container and not from this run.
      if (k.forWriting && k.password == typed && SameCost(k.cost, cost)) {
        memcpy(salt, k.salt, kV2SaltSize);
        memcpy(key, k.key, kStrongKeySize);
        found = true;
        break;
      }
    }
    if (!typed.empty()) SecureWipe(&typed[0], typed.size());
    if (found) return 1;
  }
  // The lock must be free here: PasswordKeyV2 takes the same mutex, which is not recursive.
  if (!StrongRandom(salt, kV2SaltSize) || !PasswordKeyV2(password, salt, cost, key)) return 0;
  KeptKeys& kept = Kept();
  std::lock_guard<std::mutex> hold(kept.lock);
  // PasswordKeyV2 has just kept the key as one for reading. The new random salt is enough to find
  // it again and mark it for later writes.
  for (KeptKey& k : kept.keys)
    if (memcmp(k.salt, salt, kV2SaltSize) == 0) k.forWriting = true;
  return 1;
}

int PasswordKeyV2(const char16_t* password, const uint8_t salt[kV2SaltSize], const Argon2Cost& cost,
                  uint8_t key[kStrongKeySize]) {
  if (!CostWithinLimits(cost)) return Fail(kErrorInvalidData);
  KeptKey fresh{Utf16ToUtf8(password), {}, cost, {}, false};
  memcpy(fresh.salt, salt, kV2SaltSize);
  KeptKeys& kept = Kept();
  // Held through the Argon2id run as well, so a second thread asking for the same key waits and
  // then finds it kept instead of hashing again.
  std::lock_guard<std::mutex> hold(kept.lock);
  for (const KeptKey& k : kept.keys) {
    if (k.password == fresh.password && memcmp(k.salt, salt, kV2SaltSize) == 0 && SameCost(k.cost, cost)) {
      memcpy(key, k.key, kStrongKeySize);
      Wipe(fresh);
      return 1;
    }
  }
  if (!Argon2id(fresh.password.data(), fresh.password.size(), salt, kV2SaltSize, cost, fresh.key, kStrongKeySize)) {
    uint32_t error = LastErrorCode();
    Wipe(fresh);
    return Fail(error);
  }
  memcpy(key, fresh.key, kStrongKeySize);
  if (kept.keys.size() == kMaxKeptKeys) {
    // Oldest means first added, not least recently used. Erasing does not clear the bytes, so the
    // key and password are wiped beforehand.
    Wipe(kept.keys.front());
    kept.keys.erase(kept.keys.begin());
  }
  kept.keys.push_back(std::move(fresh));
  return 1;
}

int UnwrapFileKey(const uint8_t header[kV2HeaderSize], const uint8_t passwordKey[kStrongKeySize],
                  uint8_t fileKey[kStrongKeySize]) {
  CGcmCipher cipher;
  // The wrapped key is copied out and opened in place, leaving the header unchanged. The nonce is
  // at 56, the 32 key bytes at 68 and the tag at 100.
  memcpy(fileKey, header + 68, kStrongKeySize);
  if (cipher.SetKey(passwordKey) && cipher.Open(header + 56, header, kV2WrapAdSize, fileKey, kStrongKeySize, header + 100))
    return 1;
  SecureWipe(fileKey, kStrongKeySize);
  return Fail(kErrorInvalidPassword);
}

int WrapFileKey(uint8_t header[kV2HeaderSize], const uint8_t passwordKey[kStrongKeySize],
                const uint8_t fileKey[kStrongKeySize]) {
  CGcmCipher cipher;
  // Bytes 0 to 67 must be final before this call: the tag covers them, so a cost or nonce changed
  // later would make UnwrapFileKey fail.
  memcpy(header + 68, fileKey, kStrongKeySize);
  return cipher.SetKey(passwordKey) &&
         cipher.Seal(header + 56, header, kV2WrapAdSize, header + 68, kStrongKeySize, header + 100);
}

int DeriveContentKeys(const uint8_t fileKey[kStrongKeySize], const uint8_t payloadNonce[kV2NonceSize],
                      uint8_t dataKey[kStrongKeySize], uint8_t nameKey[kStrongKeySize]) {
  // The two labels differ so that one file key yields two unrelated keys. Their terminating zeros
  // are left out, and changing either text would make existing containers unreadable.
  return HkdfSha256(fileKey, kStrongKeySize, payloadNonce, kV2NonceSize, kDataInfo, sizeof kDataInfo - 1, dataKey,
                    kStrongKeySize) &&
         HkdfSha256(fileKey, kStrongKeySize, payloadNonce, kV2NonceSize, kNameInfo, sizeof kNameInfo - 1, nameKey,
                    kStrongKeySize);
}

// The index ties a chunk to its place and the last byte marks the end, so a moved chunk, or an
// earlier one presented as the last, fails its tag. Index 258 as the final chunk gives 2, 1, nine
// zeros, 1.
void ChunkNonce(uint64_t index, bool final, uint8_t nonce[kGcmNonceSize]) {
  for (int i = 0; i < 8; ++i) nonce[i] = static_cast<uint8_t>(index >> (8 * i));
  nonce[8] = nonce[9] = nonce[10] = 0;
  nonce[11] = final ? 1 : 0;
}
