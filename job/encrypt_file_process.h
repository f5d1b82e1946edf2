#pragma once
// CEncryptFileProcess turns one plain file into a container, or one container back into its
// plain file, on the worker thread of CThread, one 20480-byte buffer at a time.
//
// Per file: set m_encrypt, m_source, m_destination (and m_partial), and m_format and m_cost to
// write a strong container; Create (opens both files, makes the worker); key the job
// (SetPassword to encrypt, CheckPassword to decrypt); Start. A container to decrypt is read
// through CContainerReader when it is a strong one (IsStrong), else through m_container.
// While m_running is 1, m_done against m_total is the progress. Once m_running is 0, the file is
// done when m_done equals m_total, and the run failed when m_lastError is nonzero (112: disk
// full). Then Stop, CloseFiles, and on failure or cancel delete OutputPath(); a finished output
// written under m_partial is then given the name m_destination by the caller.
//
// m_done, m_running and m_lastError are written by the worker and read by the owner's thread
// without a lock: m_lastError and the final m_done are written before m_running is cleared.
// The files and the buffer belong to the worker between Start and the end of Run only.
#include <atomic>
#include <cstdint>
#include <string>

#include "crypto/container_reader.h"
#include "crypto/container_v2_writer.h"
#include "crypto/encrypt_file.h"
#include "job/large_file.h"
#include "job/thread.h"

constexpr int32_t kTransferBufferSize = 20480;

class CEncryptFileProcess : public CThread {
 public:
  explicit CEncryptFileProcess(uint32_t encrypt);
  ~CEncryptFileProcess() override;

  // 1 when both files are open, the counters set and the worker made; otherwise 0 with both
  // files closed and the system's error left for the caller.
  int32_t Create() override;
  void Run() override;
  void CloseFiles();
  std::u16string GetDestination() const;
  // Keys the job as m_container's SetPassword (format 1, 16-byte keys and blocks) and
  // CheckPassword do, for either format. CheckPassword returns 1, or 0 with the reader's error.
  int SetPassword(const char16_t* password);
  int CheckPassword(const char16_t* password);
  bool IsStrong() const { return m_strongReader.IsOpen() || m_strongOutput.m_hFile != nullptr; }
  // The container's size: the source when decrypting, else 0.
  uint64_t ContainerSize() const;
  // Decrypting a strong container: the plain offset of the chunk whose tag failed.
  uint64_t DamagedAt() const { return m_strongReader.DamagedAt(); }
  // Where the output is written: m_partial, or m_destination when m_partial is empty.
  std::u16string OutputPath() const;

  std::atomic<uint64_t> m_done;   // bytes of the data region processed in this run
  uint64_t m_total;               // bytes of the data region: plain size plus filler
  std::atomic<uint32_t> m_running;
  CEncryptFile m_container;
  CLargeFile m_plainFile;
  std::u16string m_source;        // encrypting: the plain file; decrypting: the container
  std::u16string m_destination;   // encrypting: the new container; decrypting: the new plain file
  std::u16string m_partial;       // the name the output has until it is complete; may be empty
  uint32_t m_encrypt;
  int m_format = 1;                   // encrypting: the format of the container written
  Argon2Cost m_cost = kV2DefaultCost;  // encrypting format 2: the password hash's cost
  // The source is opened for reading only, so that a read-only one can be used (zlv). Otherwise
  // it is opened with read and write access and a read-only source is refused, as the program's
  // file list refuses it.
  bool m_sourceReadOnly = false;
  uint8_t* m_buffer;
  int32_t m_bufferSize;
  std::atomic<uint32_t> m_lastError;  // 0, or the error code of the last failed or stopped run

 private:
  int OpenFiles();
  int DoEncrypt();
  int DoDecrypt();
  int CutFiller();
  void ResetCounters(uint64_t total);
  int OpenStrongSource();
  int CreateStrongOutput(uint64_t plainSize);
  int DoStrongEncrypt();
  int SealChunks();  // every chunk of the plain file, after the head's place
  int DoStrongDecrypt();

  bool m_ran;  // Run has worked on the files opened by the last Create
  CContainerReader m_strongReader;   // decrypting a strong container
  CContainerV2Writer m_strongWriter;  // encrypting into a strong container
  CLargeFile m_strongOutput;          // the strong container being written
  std::u16string m_storedName;        // encrypting format 2: the plain file's name
  uint64_t m_strongPlainSize = 0;
};
