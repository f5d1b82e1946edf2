#pragma once
// The strong container's keys: the password key W (Argon2id, kept for the run), the file key K
// wrapped under it, and the data and name keys derived from K.
#include <cstdint>

#include "crypto/container_v2_layout.h"

// W = Argon2id(password as UTF-8, salt, cost). A key derived once in this process for the same
// password, salt and cost is reused, so that a batch sharing one salt costs one hash.
int PasswordKeyV2(const char16_t* password, const uint8_t salt[kV2SaltSize], const Argon2Cost& cost,
                  uint8_t key[kStrongKeySize]);
// For writing: the run's salt and key for this password and cost, made (random salt, one hash)
// the first time they are asked for. Every container a run writes with one password shares them.
int WritingKeyV2(const char16_t* password, const Argon2Cost& cost, uint8_t salt[kV2SaltSize],
                 uint8_t key[kStrongKeySize]);

// Unwraps K from bytes 68..115 under W. Returns 1, or 0 with kErrorInvalidPassword: a wrong
// password and a damaged key block are the same failure.
int UnwrapFileKey(const uint8_t header[kV2HeaderSize], const uint8_t passwordKey[kStrongKeySize],
                  uint8_t fileKey[kStrongKeySize]);
// Writes bytes 68..115: K enciphered under W with the wrap nonce at 56, bytes 0..67 authenticated.
int WrapFileKey(uint8_t header[kV2HeaderSize], const uint8_t passwordKey[kStrongKeySize],
                const uint8_t fileKey[kStrongKeySize]);
// D and M from K and the payload nonce N.
int DeriveContentKeys(const uint8_t fileKey[kStrongKeySize], const uint8_t payloadNonce[kV2NonceSize],
                      uint8_t dataKey[kStrongKeySize], uint8_t nameKey[kStrongKeySize]);
// Chunk i's nonce: i as 8 bytes little-endian, three zero bytes, then 1 for the final chunk.
void ChunkNonce(uint64_t index, bool final, uint8_t nonce[kGcmNonceSize]);
