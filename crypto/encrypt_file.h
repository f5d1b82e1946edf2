#pragma once
// CEncryptFile reads and writes one .zlv container:
//
//   0   4  magic "zlv\0"
//   4   2  overhead     bytes that are not data region: 28 + nameLength (+ 16 with a check value)
//   6   2  nameLength   bytes of the stored name (ANSI code page)
//   8   1  blockSize    16, 24 or 32
//   9   1  keySize      16, 24 or 32
//   10  1  padCount     filler bytes that complete the last block
//   11  1  flags        bit 0 has name, bit 1 has check value, bit 2 always written
//   12  16 encryptedKey the data key enciphered under the key-encryption key
//   28  D  data region  plain data + filler, each block enciphered on its own
//   ..     stored name, then the 16-byte check value MD5(MD5(ANSI(password)))
//
// Integers are little-endian. Positions counted from the end of the file are 64-bit.
#include <cstdint>
#include <string>

#include "crypto/container_header.h"
#include "crypto/rijndael.h"
#include "platform/file.h"

class CEncryptFile {
 public:
  CEncryptFile();
  virtual ~CEncryptFile();
  CEncryptFile(const CEncryptFile&) = delete;
  CEncryptFile& operator=(const CEncryptFile&) = delete;

  // Writing: Create, SetDataSize, SetPassword, BeginData, WriteData..., WriteTrailer, Close.
  int Create(const char16_t* path, const char16_t* name, platform::CreationDisposition disposition);
  void SetDataSize(uint64_t plainSize);
  int SetPassword(const char16_t* password, int keySize, int blockSize);
  // Reading: Open, CheckPassword until it returns 1, BeginData, ReadData..., Close.
  int Open(const char16_t* path);
  // Open with read access only, for a container that is only inspected, tested or deciphered:
  // a read-only file opens too. ChangePassword then fails.
  int OpenForReading(const char16_t* path);
  int CheckPassword(const char16_t* password);
  int ChangePassword(const char16_t* oldPassword, const char16_t* newPassword);
  int BeginData();
  // buffer must have room for count rounded up to whole blocks; returns the bytes written or 0.
  uint32_t WriteData(uint8_t* buffer, uint32_t count);
  // count must be whole blocks; returns the bytes read and deciphered or 0.
  uint32_t ReadData(uint8_t* buffer, uint32_t count);
  int WriteTrailer();
  void Close();
  const char16_t* GetFileName() const;

  CRijndael m_cipher;
  char16_t m_name[kNameUnits];
  std::u16string m_path;
  int32_t m_keySize;
  int32_t m_blockSize;
  int32_t m_padCount;
  uint32_t m_hasName;
  uint32_t m_hasCheck;
  platform::FileHandle m_hFile;
  uint8_t m_kek[16];
  uint32_t m_keyReady;
  uint8_t m_check[16];
  uint8_t m_encryptedKey[16];
  uint64_t m_fileSize;
  uint64_t m_dataSize;
  uint32_t m_opened;

 private:
  int OpenWithAccess(const char16_t* path, uint32_t access);
  int WriteHeader(platform::FileHandle file);
  void EncryptKeyBlock(const uint8_t dataKey[16]);
  void DecryptKeyBlock(uint8_t dataKey[16]);
  void Rewrap(const char16_t* newPassword);
  int ValidateHeader(const uint8_t header[kHeaderSize]);
  int ReadTrailer(const uint8_t header[kHeaderSize]);
  int WriteCheckValue();

  std::string m_storedName;  // the name's bytes as stored: read by Open, or made by Create
};
