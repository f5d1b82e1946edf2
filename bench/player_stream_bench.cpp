// Tesmora's byte stream against the system's own file byte stream: random 64 KiB reads
// (SetCurrentPosition, Read) of a container's plain file through the plug-in's stream, and of
// the same ranges of the plain file through MFCreateFile; interleaved rounds, medians
// (tools/bench-player runs it under Wine). Also each stream's asynchronous reads
// (BeginRead/EndRead, one at a time), as media sources read.
//   tesmora_stream_bench CONTAINER PLAIN PASSWORD-FILE [ROUNDS] [RANDOM-READS]
#include <windows.h>
#include <mfapi.h>
#include <wrl/client.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "crypto/container_reader.h"
#include "platform/path.h"
#include "player/win32/byte_stream_source.h"
#include "player/win32/plain_byte_stream.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr ULONG kReadSize = 64 * 1024;

// Does not return, and callers count on that: the code after a failed check would otherwise go on
// with a null stream or a closed reader.
void Fail(const char* what) {
  std::fprintf(stderr, "tesmora_stream_bench: %s\n", what);
  std::exit(1);
}

ComPtr<IMFByteStream> OpenFile(const std::u16string& path) {
  ComPtr<IMFByteStream> stream;
  if (FAILED(MFCreateFile(MF_ACCESSMODE_READ, MF_OPENMODE_FAIL_IF_NOT_EXIST, MF_FILEFLAGS_NONE,
                          reinterpret_cast<const wchar_t*>(path.c_str()), &stream)))
    Fail("a file does not open");
  return stream;
}

ComPtr<IMFByteStream> OpenPlainStream(const std::u16string& container, const std::u16string& password) {
  auto reader = std::make_unique<CContainerReader>();
  // Open comes before CheckPassword, and the || skips the password when opening fails. Past this
  // test the reader is ready to be moved into the view, which then owns it.
  if (!reader->Open(std::make_unique<CByteStreamSource>(OpenFile(container).Get())) ||
      !reader->CheckPassword(password.c_str()))
    Fail("the container does not open with that password");
  ComPtr<IMFByteStream> stream;
  if (FAILED(CPlainByteStream::Create(std::make_shared<CPlainFileView>(std::move(reader)), &stream)))
    Fail("no plain stream");
  return stream;
}

class CReadDone : public IMFAsyncCallback {
 public:
  // An auto-reset event, clear at first: each Wait uses up one signal, so the next read starts
  // with the event clear again.
  CReadDone() : m_event(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  ~CReadDone() { CloseHandle(m_event); }
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
    *object = iid == IID_IUnknown || iid == IID_IMFAsyncCallback ? this : nullptr;
    return *object ? S_OK : E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }  // lives on main's stack, past every read
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP GetParameters(DWORD*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(IMFAsyncResult* result) override {
    // Stored before the event is set, as the waiting thread takes the result as soon as it wakes.
    m_result = result;
    SetEvent(m_event);
    return S_OK;
  }
  bool Wait(IMFByteStream* stream, ULONG* read) {
    WaitForSingleObject(m_event, INFINITE);
    ComPtr<IMFAsyncResult> result;
    // The swap leaves m_result empty, so a finished read is released here and not held until the
    // next one. EndRead then runs on the waiting thread and yields the byte count.
    result.Swap(m_result);
    return SUCCEEDED(stream->EndRead(result.Get(), read));
  }

 private:
  HANDLE m_event;
  ComPtr<IMFAsyncResult> m_result;
};

using Reads = std::function<bool(IMFByteStream*, const std::vector<QWORD>&, BYTE*)>;

bool SyncReads(IMFByteStream* stream, const std::vector<QWORD>& offsets, BYTE* buffer) {
  for (QWORD offset : offsets) {
    ULONG read = 0;
    // A short read counts as a failure, since a pass that moved fewer bytes could not be compared
    // with the others.
    if (FAILED(stream->SetCurrentPosition(offset)) || FAILED(stream->Read(buffer, kReadSize, &read)) ||
        read != kReadSize)
      return false;
  }
  return true;
}

CReadDone g_done;

bool AsyncReads(IMFByteStream* stream, const std::vector<QWORD>& offsets, BYTE* buffer) {
  for (QWORD offset : offsets) {
    ULONG read = 0;
    // Waits for each read before starting the next, because they share one buffer and the single
    // event and result slot in g_done.
    if (FAILED(stream->SetCurrentPosition(offset)) || FAILED(stream->BeginRead(buffer, kReadSize, &g_done, nullptr)) ||
        !g_done.Wait(stream, &read) || read != kReadSize)
      return false;
  }
  return true;
}

// The function object is called once for the whole list of offsets, so its cost is not added to
// each read.
double Seconds(const Reads& reads, IMFByteStream* stream, const std::vector<QWORD>& offsets, BYTE* buffer) {
  auto start = std::chrono::steady_clock::now();
  if (!reads(stream, offsets, buffer)) Fail("a read failed");
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sorts its own copy, so the caller's list keeps its order. Three values 3, 1, 2 give 2; four
// values 4, 1, 3, 2 give (2 + 3) / 2 = 2.5. The list must not be empty.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Stops at the first CR or LF, so a line end left by an editor does not become part of the
// password. A file that cannot be opened gives an empty password.
std::u16string ReadPasswordFile(const char* path) {
  std::string line;
  if (FILE* file = std::fopen(path, "rb")) {
    for (int c; (c = std::fgetc(file)) != EOF && c != '\n' && c != '\r';) line += static_cast<char>(c);
    std::fclose(file);
  }
  return platform::Utf8ToUtf16(line);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: tesmora_stream_bench CONTAINER PLAIN PASSWORD-FILE [ROUNDS] [RANDOM-READS]\n");
    return 2;
  }
  int rounds = argc > 4 ? std::atoi(argv[4]) : 7;
  int count = argc > 5 ? std::atoi(argv[5]) : 5000;
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) || FAILED(MFStartup(MF_VERSION))) Fail("no media framework");
  {
    // The inner block releases both streams before MFShutdown and CoUninitialize, which must come
    // after the last use of the objects.
    ComPtr<IMFByteStream> ours = OpenPlainStream(platform::Utf8ToUtf16(argv[1]), ReadPasswordFile(argv[3]));
    ComPtr<IMFByteStream> system = OpenFile(platform::Utf8ToUtf16(argv[2]));
    QWORD size = 0;
    ours->GetLength(&size);
    std::vector<QWORD> offsets(count);
    std::mt19937_64 random(14);
    // Keeps each 65536-byte read inside the file, which must be longer than that. For 1000000
    // bytes the largest offset is 934463 and that read ends at 999999. The fixed seed repeats the
    // same offsets in every run, and both streams get the same list.
    for (QWORD& offset : offsets) offset = random() % (size - kReadSize);
    std::vector<BYTE> buffer(kReadSize);
    std::vector<double> times[4];
    // The four measurements take turns within a round, so a slow spell of the machine touches all
    // of them and not just one.
    for (int round = 0; round < rounds; ++round) {
      times[0].push_back(Seconds(SyncReads, system.Get(), offsets, buffer.data()));
      times[1].push_back(Seconds(SyncReads, ours.Get(), offsets, buffer.data()));
      times[2].push_back(Seconds(AsyncReads, system.Get(), offsets, buffer.data()));
      times[3].push_back(Seconds(AsyncReads, ours.Get(), offsets, buffer.data()));
    }
    std::printf("%-30s %14s %14s %8s\n", "random 64 KiB reads, µs each", "system stream", "Tesmora", "ratio");
    const char* kinds[2] = {"Read", "BeginRead/EndRead"};
    for (int kind = 0; kind < 2; ++kind) {
      // Even slots hold the system's times and odd ones Tesmora's, in seconds for a whole pass. A
      // median of 0.5 s over 5000 reads prints as 100 µs each, and a ratio above 1 means Tesmora
      // took longer.
      double system = Median(times[2 * kind]) / count * 1e6, tesmora = Median(times[2 * kind + 1]) / count * 1e6;
      std::printf("%-30s %14.1f %14.1f %8.2f\n", kinds[kind], system, tesmora, tesmora / system);
    }
    std::printf("(median of %d interleaved rounds, %d reads each, of a %llu-byte file)\n", rounds, count,
                static_cast<unsigned long long>(size));
  }
  MFShutdown();
  CoUninitialize();
  return 0;
}
