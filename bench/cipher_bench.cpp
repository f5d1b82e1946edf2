// The speed of the cipher engine on the file job's 20480-byte buffer: the generic engine for all
// nine block and key sizes, the block calls on every path this processor has, OpenSSL's
// AES-128-ECB on the same buffer, and MD5. tools/bench runs it with repetitions interleaved.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/summary_reporter.h"
#include "crypto/md5.h"
#include "crypto/rijndael.h"
#include "crypto/rijndael_bulk.h"

namespace {

constexpr size_t kBufferSize = 20480;  // the file job's buffer
const char* const kDirections[] = {"encrypt", "decrypt"};

// The generator's output is fixed by its seed, so every run works on the same key and data. Each
// byte is the low 8 bits of one 32-bit draw.
std::vector<uint8_t> RandomBytes(size_t length, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(length);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

void Finish(benchmark::State& state, size_t bytesPerIteration) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytesPerIteration));
}

// One EncryptBlock or DecryptBlock per block, as many whole blocks as fit the buffer.
void GenericEngine(benchmark::State& state, int blockSize, int keySize, bool encrypt) {
  const std::vector<uint8_t> key = RandomBytes(keySize, 1);
  // The division rounds down: 16 and 32 give 1280 and 640 blocks and fill the 20480 bytes, but 24
  // gives 853 blocks, or 20472 bytes. The buffer is made that size, so Finish counts only bytes
  // that really go through the cipher.
  const size_t blocks = kBufferSize / blockSize;
  std::vector<uint8_t> buffer = RandomBytes(blocks * blockSize, 2);
  CRijndael cipher;
  // The last argument is the reverse of encrypt, so the key is made for the direction being
  // measured. This happens once, outside the timed loop.
  cipher.MakeKey(key.data(), keySize, blockSize, !encrypt);
  for (auto _ : state) {
    uint8_t* block = buffer.data();
    for (size_t i = 0; i < blocks; ++i, block += blockSize) {
      if (encrypt) cipher.EncryptBlock(block, block);
      else cipher.DecryptBlock(block, block);
    }
    // Makes the compiler assume that memory is read here, so it cannot drop the writes to buffer
    // as unused.
    benchmark::ClobberMemory();
  }
  Finish(state, buffer.size());
}

// The block calls on one path, 16-byte blocks and key, in place as the containers use them.
void BlockCalls(benchmark::State& state, BulkPath path, bool encrypt) {
  // The path has to be selected here and not at registration: the benchmarks run after RegisterAll
  // has tried each path in turn and reset the choice.
  SelectBulkPath(path);
  const std::vector<uint8_t> key = RandomBytes(16, 1);
  std::vector<uint8_t> buffer = RandomBytes(kBufferSize, 2);
  CRijndael cipher;
  cipher.MakeKey(key.data(), 16, 16, !encrypt);
  for (auto _ : state) {
    if (encrypt) cipher.EncryptBlocks(buffer.data(), buffer.data(), kBufferSize / 16);
    else cipher.DecryptBlocks(buffer.data(), buffer.data(), kBufferSize / 16);
    benchmark::ClobberMemory();
  }
  // Resets the choice, so that what runs next does not inherit this path.
  ForceGenericBulkPath(false);
  Finish(state, buffer.size());
}

void OpenSslEcb(benchmark::State& state, bool encrypt) {
  const std::vector<uint8_t> key = RandomBytes(16, 1);
  std::vector<uint8_t> buffer = RandomBytes(kBufferSize, 2);
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  // The chain stops at the first step that fails, and SkipWithError reports an error in place of a
  // time. EVP_CIPHER_CTX_free accepts null, so the same exit also serves a failed allocation.
  if (context == nullptr ||
      !EVP_CipherInit_ex(context, EVP_aes_128_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0) ||
      !EVP_CIPHER_CTX_set_padding(context, 0)) {
    state.SkipWithError("OpenSSL: no AES-128-ECB context");
    EVP_CIPHER_CTX_free(context);
    return;
  }
  int written = 0;
  for (auto _ : state) {
    // With padding off and a length that is a multiple of 16, each update writes all 20480 bytes
    // and holds none back, so one context serves every iteration without a final call.
    EVP_CipherUpdate(context, buffer.data(), &written, buffer.data(), static_cast<int>(kBufferSize));
    benchmark::ClobberMemory();
  }
  EVP_CIPHER_CTX_free(context);
  Finish(state, buffer.size());
}

void Md5(benchmark::State& state) {
  const std::vector<uint8_t> buffer = RandomBytes(kBufferSize, 2);
  MD5Context context;
  uint8_t digest[16];
  // Start, update and final are all timed, so the rate is that of a complete hash of the buffer.
  for (auto _ : state) {
    MD5Init(&context);
    MD5Update(&context, buffer.data(), buffer.size());
    MD5Final(&context, digest);
    benchmark::DoNotOptimize(digest);
  }
  Finish(state, buffer.size());
}

std::vector<std::string> g_registered;  // names in the order of the summary table

template <class... Args>
void Register(const std::string& name, Args&&... args) {
  g_registered.push_back(name);
  benchmark::RegisterBenchmark(name.c_str(), std::forward<Args>(args)...);
}

void RegisterAll() {
  // Three block sizes, three key sizes and two directions make 18 benchmarks, with names such as
  // generic-engine-b16-k24/decrypt.
  for (int blockSize : {16, 24, 32}) {
    for (int keySize : {16, 24, 32}) {
      for (bool encrypt : {true, false}) {
        Register("generic-engine-b" + std::to_string(blockSize) + "-k" + std::to_string(keySize) + "/" +
                     kDirections[encrypt ? 0 : 1],
                 GenericEngine, blockSize, keySize, encrypt);
      }
    }
  }
  for (BulkPath path : {BulkPath::kGeneric, BulkPath::kAesNi, BulkPath::kVaes}) {
    // The call doubles as the test for support: a path it refuses is not registered, which is why
    // BlockCalls can ignore the result.
    if (!SelectBulkPath(path)) {
      std::printf("block calls on %s: not on this processor, not measured\n", BulkPathName(path));
      continue;
    }
    for (bool encrypt : {true, false}) {
      Register(std::string("block-calls-") + BulkPathName(path) + "/" + kDirections[encrypt ? 0 : 1], BlockCalls,
               path, encrypt);
    }
  }
  ForceGenericBulkPath(false);
  Register("openssl-aes128-ecb/encrypt", OpenSslEcb, true);
  Register("openssl-aes128-ecb/decrypt", OpenSslEcb, false);
  Register("md5/hash", Md5);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Printed before RegisterAll starts switching paths, so it names the path chosen by default.
  std::printf("buffer %zu bytes; block calls choose %s on this processor\n", kBufferSize,
              BulkPathName(ActiveBulkPath()));
  RegisterAll();
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary(g_registered);
  benchmark::Shutdown();
  return 0;
}
