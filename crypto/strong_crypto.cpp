/*
 * Wraps libgcrypt for password hashing (Argon2id), key derivation (HKDF-SHA256) and AES-256-GCM,
 * with random bytes coming from the platform. Functions return 1 for success and 0 for failure,
 * and the libgcrypt wrappers leave the reason in the platform's last-error code through Fail. The
 * entry points that may be the first to touch the library pass through LibraryReady. A CGcmCipher
 * needs a successful SetKey before Seal, Open or OpenInto; the two opening calls share Decipher,
 * which releases plaintext only once the tag has matched.
 */
#include "crypto/strong_crypto.h"

#include <gcrypt.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "crypto/password_keys.h"
#include "platform/errors.h"
#include "platform/random.h"

using namespace platform;

namespace {

// Returns 0 so that callers can set the code and leave in one statement.
int Fail(uint32_t code) {
  SetLastErrorCode(code);
  return 0;
}

// The library wants one initialisation before any other call. Its secure-memory pool is not
// used: our own buffers hold the keys and are wiped by their owners.
bool LibraryReady() {
  // A function-local static runs the setup once even when several threads arrive together; a
  // failure is remembered as well and not tried again. The secure-memory command must come before
  // the one that declares initialisation finished.
  static bool ready = [] {
    if (!gcry_check_version(GCRYPT_VERSION)) return false;
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  return ready;
}

// Argon2's lanes of one segment are independent jobs: each runs on a thread of its own and
// the library waits for them all before the next segment.
struct LaneThreads {
  std::vector<std::thread> threads;
};

// context is the LaneThreads given in ops. The catch covers both a refused thread and a failed
// growth of the vector; in either case the job has not started, so running it here does not run it
// twice.
int DispatchLane(void* context, gcry_kdf_job_fn_t job, void* priv) {
  try {
    static_cast<LaneThreads*>(context)->threads.emplace_back(job, priv);
  } catch (...) {
    job(priv);  // no thread to be had: run it here
  }
  return 0;
}

int WaitForLanes(void* context) {
  auto* lanes = static_cast<LaneThreads*>(context);
  // Each thread must be joined before clear, since destroying a joinable std::thread ends the
  // program. The emptied vector then serves the next segment.
  for (std::thread& thread : lanes->threads) thread.join();
  lanes->threads.clear();
  return 0;
}

}  // namespace

int Argon2idKeyed(const void* password, size_t passwordLength, const void* salt, size_t saltLength,
                  const void* secret, size_t secretLength, const void* ad, size_t adLength,
                  const Argon2Cost& cost, void* out, size_t outLength) {
  if (!LibraryReady()) return Fail(kErrorNotSupported);
  // The library reads these by position. The output length also enters the Argon2 hash itself, so
  // a 32-byte result is not the start of a 64-byte one.
  const unsigned long params[4] = {static_cast<unsigned long>(outLength), cost.passes, cost.memoryKiB, cost.lanes};
  gcry_kdf_hd_t hash = nullptr;
  if (gcry_kdf_open(&hash, GCRY_KDF_ARGON2, GCRY_KDF_ARGON2ID, params, 4, password, passwordLength,
                    salt, saltLength, secret, secretLength, ad, adLength))
    return Fail(kErrorNotEnoughMemory);
  LaneThreads lanes;
  // Threads change only the speed, not the result: cost.lanes goes into the hash either way.
  // hardware_concurrency() may return 0 for unknown, which also takes the single-threaded way.
  const bool threaded = cost.lanes > 1 && std::thread::hardware_concurrency() > 1;
  gcry_kdf_thread_ops_t ops = {&lanes, DispatchLane, WaitForLanes};
  bool done = gcry_kdf_compute(hash, threaded ? &ops : nullptr) == 0 &&
              gcry_kdf_final(hash, outLength, out) == 0;
  gcry_kdf_close(hash);  // the library wipes its blocks
  return done ? 1 : Fail(kErrorNotEnoughMemory);
}

int Argon2id(const void* password, size_t passwordLength, const void* salt, size_t saltLength,
             const Argon2Cost& cost, void* out, size_t outLength) {
  return Argon2idKeyed(password, passwordLength, salt, saltLength, nullptr, 0, nullptr, 0, cost, out,
                       outLength);
}

// HKDF by its definition in RFC 5869: PRK = HMAC(salt, ikm), then T(i) = HMAC(PRK, T(i-1) | info | i).
int HkdfSha256(const void* ikm, size_t ikmLength, const void* salt, size_t saltLength,
               const void* info, size_t infoLength, void* out, size_t outLength) {
  if (!LibraryReady()) return Fail(kErrorNotSupported);
  // The block counter is a single byte starting at 1, so 255 blocks of 32 bytes, 8160 in all, is
  // the limit.
  if (outLength > 255 * 32) return Fail(kErrorInvalidParameter);
  static const uint8_t kZeroSalt[32] = {};
  // Replaced before the first use, so salt may be null when saltLength is 0.
  if (saltLength == 0) salt = kZeroSalt, saltLength = sizeof kZeroSalt;
  gcry_mac_hd_t mac = nullptr;
  if (gcry_mac_open(&mac, GCRY_MAC_HMAC_SHA256, 0, nullptr)) return Fail(kErrorNotSupported);
  uint8_t prk[32], block[32];
  size_t length = sizeof prk;
  bool ok = !gcry_mac_setkey(mac, salt, saltLength) && !gcry_mac_write(mac, ikm, ikmLength) &&
            !gcry_mac_read(mac, prk, &length);
  auto* bytes = static_cast<uint8_t*>(out);
  // For outLength 80 the loop runs three times and takes 32, 32 and 16 bytes. Blocks copied before
  // a failing step stay in out, so the output counts only when 1 is returned.
  for (size_t done = 0, i = 1; ok && done < outLength; ++i) {
    const uint8_t counter = static_cast<uint8_t>(i);
    length = sizeof block;
    // block still holds T(i-1) here and is fed in before the read overwrites it. The first pass
    // skips it, because T(0) is empty and block is not yet filled.
    ok = !gcry_mac_reset(mac) && !gcry_mac_setkey(mac, prk, sizeof prk) &&
         (i == 1 || !gcry_mac_write(mac, block, sizeof block)) && !gcry_mac_write(mac, info, infoLength) &&
         !gcry_mac_write(mac, &counter, 1) && !gcry_mac_read(mac, block, &length);
    const size_t take = std::min(sizeof block, outLength - done);
    if (ok) memcpy(bytes + done, block, take);
    done += take;
  }
  gcry_mac_close(mac);
  // Whoever holds prk can derive output for any info, so both buffers are wiped on success and
  // failure alike.
  SecureWipe(prk, sizeof prk);
  SecureWipe(block, sizeof block);
  return ok ? 1 : Fail(kErrorNotSupported);
}

int StrongRandom(void* buffer, size_t length) {
  // A request for no bytes succeeds without calling the generator.
  return length == 0 || FillSecureRandom(buffer, length) ? 1 : 0;
}

// The first SetKey opens the handle; until then sealing and opening fail with kErrorInvalidHandle.
CGcmCipher::CGcmCipher() : m_handle(nullptr) {}

CGcmCipher::~CGcmCipher() {
  if (m_handle) gcry_cipher_close(static_cast<gcry_cipher_hd_t>(m_handle));  // wipes the schedule
}

int CGcmCipher::SetKey(const uint8_t key[kStrongKeySize]) {
  if (!LibraryReady()) return Fail(kErrorNotSupported);
  // A later call keeps the open handle and only replaces the key.
  if (!m_handle) {
    gcry_cipher_hd_t handle = nullptr;
    if (gcry_cipher_open(&handle, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_GCM, 0)) return Fail(kErrorNotEnoughMemory);
    m_handle = handle;
  }
  return gcry_cipher_setkey(static_cast<gcry_cipher_hd_t>(m_handle), key, kStrongKeySize) ? Fail(kErrorNotSupported) : 1;
}

// Encrypts data in place and writes the tag separately. A nonce must not be used twice under one
// key: GCM would then reveal the XOR of the two plaintexts and let tags be forged.
int CGcmCipher::Seal(const uint8_t nonce[kGcmNonceSize], const void* ad, size_t adLength, uint8_t* data,
                     size_t length, uint8_t tag[kGcmTagSize]) {
  auto handle = static_cast<gcry_cipher_hd_t>(m_handle);
  if (!handle) return Fail(kErrorInvalidHandle);
  // The order is fixed: nonce, associated data, then the text, with final announcing that the next
  // encrypt call is the last, and the tag read at the end.
  bool ok = !gcry_cipher_setiv(handle, nonce, kGcmNonceSize) &&
            (adLength == 0 || !gcry_cipher_authenticate(handle, ad, adLength)) &&
            !gcry_cipher_final(handle) && !gcry_cipher_encrypt(handle, data, length, nullptr, 0) &&
            !gcry_cipher_gettag(handle, tag, kGcmTagSize);
  return ok ? 1 : Fail(kErrorNotSupported);
}

int CGcmCipher::Open(const uint8_t nonce[kGcmNonceSize], const void* ad, size_t adLength, uint8_t* data,
                     size_t length, const uint8_t tag[kGcmTagSize]) {
  return Decipher(nonce, ad, adLength, nullptr, data, length, tag);
}

int CGcmCipher::OpenInto(const uint8_t nonce[kGcmNonceSize], const uint8_t* ciphertext, uint8_t* plain,
                         size_t length, const uint8_t tag[kGcmTagSize]) {
  // No associated data is passed, so a message sealed with some fails the tag check here.
  return Decipher(nonce, nullptr, 0, ciphertext, plain, length, tag);
}

// ciphertext nullptr (or plain itself): plain holds the ciphertext and is deciphered in place.
int CGcmCipher::Decipher(const uint8_t nonce[kGcmNonceSize], const void* ad, size_t adLength,
                         const uint8_t* ciphertext, uint8_t* plain, size_t length, const uint8_t tag[kGcmTagSize]) {
  auto handle = static_cast<gcry_cipher_hd_t>(m_handle);
  if (!handle) return Fail(kErrorInvalidHandle);
  if (ciphertext == plain) ciphertext = nullptr;
  // The plaintext is written before the tag can be checked, so plain must not be used until this
  // returns 1.
  bool ok = !gcry_cipher_setiv(handle, nonce, kGcmNonceSize) &&
            (adLength == 0 || !gcry_cipher_authenticate(handle, ad, adLength)) &&
            !gcry_cipher_final(handle) &&
            !gcry_cipher_decrypt(handle, plain, length, ciphertext, ciphertext ? length : 0) &&
            !gcry_cipher_checktag(handle, tag, kGcmTagSize);
  if (ok) return 1;
  // Removes the unverified plaintext. When deciphering in place this destroys the ciphertext too,
  // so another attempt, say with a different key, needs a fresh copy.
  SecureWipe(plain, length);
  return Fail(kErrorInvalidData);
}
