#pragma once
// CContainerV2Writer makes a strong container's bytes: the head (header, enciphered name and its
// tag) and then each chunk in turn, sealed in place. Writing them to a file is the caller's.
//
//   CContainerV2Writer writer;
//   writer.Begin(password, cost, nameUtf8, plainSize);   // write writer.Head()
//   writer.SealChunk(data, length, tag);                 // per chunk: write data, then tag
//
// The chunks depend on the random file key only, not on the password, so a writer that can place
// the head last starts the password hash on a thread of its own and seals chunks meanwhile:
//
//   writer.Start(password, cost, nameUtf8, plainSize);   // the hash runs from here
//   skip writer.HeadSize() bytes; per chunk: SealChunk, write
//   writer.FinishHead();                                 // waits for the hash; write Head() first
#include <cstdint>
#include <string>
#include <thread>

#include "crypto/container_v2_layout.h"

class CContainerV2Writer {
 public:
  CContainerV2Writer();
  ~CContainerV2Writer();
  CContainerV2Writer(const CContainerV2Writer&) = delete;
  CContainerV2Writer& operator=(const CContainerV2Writer&) = delete;

  // A new file key, payload nonce and wrap nonce; the run's salt and password key for this
  // password and cost. Returns 1, or 0 with kErrorInvalidParameter (a cost beyond the limits, a
  // name over 4,096 bytes) or the library's error.
  int Begin(const char16_t* password, const Argon2Cost& cost, const std::string& name, uint64_t plainSize);
  // As Begin, but the password hash and the key wrap run on their own thread until FinishHead;
  // chunks can be sealed meanwhile. The hash's own errors come from FinishHead.
  int Start(const char16_t* password, const Argon2Cost& cost, const std::string& name, uint64_t plainSize);
  // Waits for the key wrap Start began. Returns 1, or 0 with the hash's error; the head is then
  // empty.
  int FinishHead();
  // The head's length, known from Start on; 0 when no Start or Begin succeeded.
  uint64_t HeadSize() const { return m_head.size(); }
  // Whole only after Begin, or after Start and FinishHead.
  const std::string& Head() const { return m_head; }
  // Seals the next chunk in place: 65,536 plain bytes, fewer only in the final chunk (none only
  // when the plain file is empty). Returns 1, or 0 with kErrorInvalidParameter for a length the
  // plain size does not allow here.
  int SealChunk(uint8_t* data, uint32_t length, uint8_t tag[kGcmTagSize]);
  uint64_t Chunks() const { return m_chunks; }
  uint64_t FileSize() const;

 private:
  void Reset();
  void WrapFileKey();

  std::string m_head;
  CGcmCipher m_data;
  // Held for the key wrap only, and wiped once it is done.
  std::u16string m_password;
  uint8_t m_fileKey[kStrongKeySize];
  Argon2Cost m_cost;
  std::thread m_wrap;
  int m_wrapResult;
  uint32_t m_wrapError;
  uint64_t m_plainSize;
  uint64_t m_chunks;
  uint64_t m_next;  // the next chunk to seal
};

// Makes bytes 28..115 anew for a password change: new cost, salt and wrap nonce, fileKey wrapped
// under the new password's key. header holds the container's first 116 bytes.
int RewrapHeaderV2(uint8_t header[kV2HeaderSize], const uint8_t fileKey[kStrongKeySize],
                   const char16_t* newPassword, const Argon2Cost& cost);
