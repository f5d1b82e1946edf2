#pragma once
// The container's bytes as the media framework hands them over: a byte stream with one current
// position. Each positioned read moves that position and reads under one lock, so the
// container reader may call it from any thread.
#include <mfidl.h>
#include <wrl/client.h>

#include <mutex>

#include "crypto/container_source.h"

class CByteStreamSource : public IContainerSource {
 public:
  explicit CByteStreamSource(IMFByteStream* stream) : m_stream(stream) {}

  // Failures of the stream leave ERROR_READ_FAULT, or the system error the stream reported.
  int ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* done) override;
  int GetSize(uint64_t* size) override;

 private:
  Microsoft::WRL::ComPtr<IMFByteStream> m_stream;
  std::mutex m_lock;
};
