/*
 * Answers positioned reads and size queries from a media byte stream, turning each failed HRESULT
 * into a return of 0 with a last error.
 */
#include "player/win32/byte_stream_source.h"

namespace {

int Fail(HRESULT result) {
  // A wrapped system error gives back its low 16 bits: 0x80070005 becomes 5.
  SetLastError(HRESULT_FACILITY(result) == FACILITY_WIN32 ? HRESULT_CODE(result) : ERROR_READ_FAULT);
  return 0;
}

}  // namespace

int CByteStreamSource::ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* done) {
  *done = 0;
  // Held across the seek and the whole loop, since another read in between would move the shared
  // position.
  std::lock_guard<std::mutex> hold(m_lock);
  HRESULT result = m_stream->SetCurrentPosition(offset);
  if (FAILED(result)) return Fail(result);
  auto* bytes = static_cast<BYTE*>(buffer);
  // A stream may give fewer bytes than asked before its end.
  while (*done < count) {
    ULONG read = 0;
    result = m_stream->Read(bytes + *done, count - *done, &read);
    if (FAILED(result)) return Fail(result);
    // Nothing more to read is no failure: the call returns 1 and *done tells how much arrived.
    if (read == 0) break;
    *done += read;
  }
  return 1;
}

int CByteStreamSource::GetSize(uint64_t* size) {
  QWORD length = 0;
  HRESULT result = m_stream->GetLength(&length);
  if (FAILED(result)) return Fail(result);
  *size = length;
  return 1;
}
