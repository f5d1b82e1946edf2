/*
 * Builds a strong container in memory: the head as one string, then each chunk enciphered in the
 * caller's buffer. Start makes the file key, derives the content keys and seals the name, then
 * leaves the slow password hash to a thread that fills in the key block of m_head. That thread
 * shares m_head, m_password and m_fileKey with the object, so FinishHead and Reset join it before
 * they go on. SealChunk needs only m_data, the sizes and the chunk counter, and takes chunks in
 * file order.
 */
#include "crypto/container_v2_writer.h"

#include <cstring>

#include "crypto/container_v2_keys.h"
#include "crypto/password_keys.h"
#include "platform/errors.h"

using namespace platform;

namespace {

int Fail(uint32_t code) {
  SetLastErrorCode(code);
  return 0;
}

void Put32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

CContainerV2Writer::CContainerV2Writer()
    : m_fileKey{}, m_cost{}, m_wrapResult(0), m_wrapError(0), m_plainSize(0), m_chunks(0), m_next(0) {}

CContainerV2Writer::~CContainerV2Writer() { Reset(); }

void CContainerV2Writer::Reset() {
  // The thread must end first: it still uses the buffers wiped below.
  if (m_wrap.joinable()) m_wrap.join();
  if (!m_head.empty()) SecureWipe(&m_head[0], m_head.size());
  m_head.clear();
  if (!m_password.empty()) SecureWipe(&m_password[0], m_password.size() * sizeof(char16_t));
  m_password.clear();
  SecureWipe(m_fileKey, sizeof m_fileKey);
}

int CContainerV2Writer::Begin(const char16_t* password, const Argon2Cost& cost, const std::string& name,
                              uint64_t plainSize) {
  if (!Start(password, cost, name, plainSize)) return 0;
  return FinishHead();
}

// Everything but the key wrap is made here: the file key, the payload nonce, the content keys and
// the enciphered name (whose associated data, bytes 0..27, the wrap does not change).
int CContainerV2Writer::Start(const char16_t* password, const Argon2Cost& cost, const std::string& name,
                              uint64_t plainSize) {
  Reset();
  if (!CostWithinLimits(cost) || name.size() > kV2MaxNameLength) return Fail(kErrorInvalidParameter);
  uint8_t header[kV2HeaderSize] = {};
  memcpy(header, kContainerV2Magic, 4);
  header[4] = kV2ChunkShift;
  header[5] = 1;
  Put32(header + 8, static_cast<uint32_t>(name.size()));
  uint8_t dataKey[kStrongKeySize], nameKey[kStrongKeySize];
  int result = StrongRandom(m_fileKey, sizeof m_fileKey) && StrongRandom(header + 12, kV2NonceSize) &&
               DeriveContentKeys(m_fileKey, header + 12, dataKey, nameKey) && m_data.SetKey(dataKey);
  if (result) {
    m_head.assign(reinterpret_cast<const char*>(header), kV2HeaderSize);
    m_head += name;
    m_head.append(kGcmTagSize, '\0');
    auto* bytes = reinterpret_cast<uint8_t*>(&m_head[0]);
    // A fixed nonce is enough here: the name key comes from a file key and payload nonce made
    // afresh, and it seals this one message.
    const uint8_t zeroNonce[kGcmNonceSize] = {};
    CGcmCipher nameCipher;
    result = nameCipher.SetKey(nameKey) && nameCipher.Seal(zeroNonce, header, kV2NameAdSize, bytes + kV2HeaderSize,
                                                           name.size(), bytes + kV2HeaderSize + name.size());
  }
  SecureWipe(dataKey, sizeof dataKey);
  SecureWipe(nameKey, sizeof nameKey);
  m_plainSize = plainSize;
  // Rounds up, with one empty chunk for an empty file: 0 bytes give 1 chunk, 65,536 give 1 and
  // 65,537 give 2.
  m_chunks = plainSize == 0 ? 1 : (plainSize + kV2ChunkPlain - 1) / kV2ChunkPlain;
  m_next = 0;
  if (!result) {
    uint32_t error = LastErrorCode();
    Reset();
    return Fail(error);
  }
  m_password = password;
  m_cost = cost;
  try {
    m_wrap = std::thread(&CContainerV2Writer::WrapFileKey, this);
  } catch (...) {
    WrapFileKey();  // no thread to be had: wrap here
  }
  return 1;
}

// Runs on the wrap thread: touches only bytes 28..115 of the head, which nothing else reads
// until FinishHead has joined it.
void CContainerV2Writer::WrapFileKey() {
  m_wrapResult = RewrapHeaderV2(reinterpret_cast<uint8_t*>(&m_head[0]), m_fileKey, m_password.c_str(), m_cost);
  m_wrapError = m_wrapResult ? 0 : LastErrorCode();
  SecureWipe(&m_password[0], m_password.size() * sizeof(char16_t));
  SecureWipe(m_fileKey, sizeof m_fileKey);
}

int CContainerV2Writer::FinishHead() {
  if (m_wrap.joinable()) m_wrap.join();
  // An empty head means that no Start has succeeded since the last Reset; m_wrapResult could then
  // date from an earlier container, so it is looked at second.
  if (m_head.empty()) return Fail(kErrorInvalidParameter);
  if (m_wrapResult) return 1;
  uint32_t error = m_wrapError;
  Reset();
  return Fail(error);
}

int CContainerV2Writer::SealChunk(uint8_t* data, uint32_t length, uint8_t tag[kGcmTagSize]) {
  if (m_next >= m_chunks) return Fail(kErrorInvalidParameter);
  // With 70,000 plain bytes there are two chunks: the first must be 65,536 long, the last 4,464.
  const uint64_t expected = m_next + 1 < m_chunks ? kV2ChunkPlain : m_plainSize - m_next * kV2ChunkPlain;
  if (length != expected) return Fail(kErrorInvalidParameter);
  uint8_t nonce[kGcmNonceSize];
  // The reader passes the same index and final-chunk flag when it opens a chunk, so m_next must
  // match the chunk's place in the file and moves on only after a successful seal.
  ChunkNonce(m_next, m_next + 1 == m_chunks, nonce);
  if (!m_data.Seal(nonce, nullptr, 0, data, length, tag)) return 0;
  ++m_next;
  return 1;
}

uint64_t CContainerV2Writer::FileSize() const {
  // Valid only while there is a head: the name's length is the head's less 132, so a head of 137
  // bytes means a 5-byte name.
  return ContainerV2FileSize(m_plainSize, static_cast<uint32_t>(m_head.size() - kV2HeaderSize - kGcmTagSize));
}

int RewrapHeaderV2(uint8_t header[kV2HeaderSize], const uint8_t fileKey[kStrongKeySize],
                   const char16_t* newPassword, const Argon2Cost& cost) {
  uint8_t passwordKey[kStrongKeySize];
  // Cost, salt and wrap nonce must all be in the header before the key is wrapped, because the
  // associated data is bytes 0..67. On failure the header may be left partly rewritten and must be
  // discarded, as FinishHead and ChangeStrongPassword do.
  PutCost(header, cost);
  int result = WritingKeyV2(newPassword, cost, header + 40, passwordKey) && StrongRandom(header + 56, kGcmNonceSize) &&
               WrapFileKey(header, passwordKey, fileKey);
  SecureWipe(passwordKey, sizeof passwordKey);
  return result;
}
