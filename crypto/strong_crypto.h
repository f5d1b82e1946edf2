#pragma once
// The primitives of the strong container, from a vetted library: Argon2id, AES-256-GCM,
// HKDF-SHA256 and the system's random source. Nothing else in the program names the library.
// Every call returns 1, or 0 with a last-error code (kErrorInvalidData for a tag that fails).
#include <cstddef>
#include <cstdint>

constexpr size_t kGcmNonceSize = 12;
constexpr size_t kGcmTagSize = 16;
constexpr size_t kStrongKeySize = 32;

struct Argon2Cost {
  uint32_t passes;     // t
  uint32_t memoryKiB;  // m
  uint32_t lanes;      // p
};

// Argon2id version 1.3 (RFC 9106); the lanes run on threads of their own.
int Argon2id(const void* password, size_t passwordLength, const void* salt, size_t saltLength,
             const Argon2Cost& cost, void* out, size_t outLength);
// With a secret and associated data as well (RFC 9106's test vectors use them).
int Argon2idKeyed(const void* password, size_t passwordLength, const void* salt, size_t saltLength,
                  const void* secret, size_t secretLength, const void* ad, size_t adLength,
                  const Argon2Cost& cost, void* out, size_t outLength);

// HKDF-SHA256 (RFC 5869), out at most 255 * 32 bytes.
int HkdfSha256(const void* ikm, size_t ikmLength, const void* salt, size_t saltLength,
               const void* info, size_t infoLength, void* out, size_t outLength);

// Fills buffer from the system's strong random source.
int StrongRandom(void* buffer, size_t length);

// AES-256-GCM under one key, for many messages. Not for several threads at once.
class CGcmCipher {
 public:
  CGcmCipher();
  ~CGcmCipher();
  CGcmCipher(const CGcmCipher&) = delete;
  CGcmCipher& operator=(const CGcmCipher&) = delete;

  int SetKey(const uint8_t key[kStrongKeySize]);
  // Enciphers data in place and writes its tag.
  int Seal(const uint8_t nonce[kGcmNonceSize], const void* ad, size_t adLength, uint8_t* data,
           size_t length, uint8_t tag[kGcmTagSize]);
  // Deciphers data in place when tag holds; when it fails, data is wiped and 0 returned with
  // kErrorInvalidData, so no unauthenticated byte is left to use.
  int Open(const uint8_t nonce[kGcmNonceSize], const void* ad, size_t adLength, uint8_t* data,
           size_t length, const uint8_t tag[kGcmTagSize]);
  // As Open, deciphering ciphertext into plain (another buffer of length bytes), with no
  // associated data; plain is wiped when the tag fails.
  int OpenInto(const uint8_t nonce[kGcmNonceSize], const uint8_t* ciphertext, uint8_t* plain, size_t length,
               const uint8_t tag[kGcmTagSize]);

 private:
  int Decipher(const uint8_t nonce[kGcmNonceSize], const void* ad, size_t adLength, const uint8_t* ciphertext,
               uint8_t* plain, size_t length, const uint8_t tag[kGcmTagSize]);
  void* m_handle;  // the library's cipher handle
};
