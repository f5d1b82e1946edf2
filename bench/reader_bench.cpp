// The container reader against positioned reads of the plain file: sequential MB/s and random
// 64 KiB reads per second, interleaved rounds, medians (tools/bench-watch runs it).
//   zelvor_reader_bench CONTAINER PLAIN PASSWORD-FILE [ROUNDS] [RANDOM-READS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "crypto/container_reader.h"
#include "platform/file.h"
#include "platform/path.h"

using namespace platform;

namespace {

// Times the same reads from two sources and prints their rates side by side. main wraps the plain
// file and the container in one ReadAt shape, so Sequential and Random run identical code on both,
// and Seconds times each pass. One buffer serves all passes and one list of offsets both random
// ones; the size comes from the container, so both sources are asked for the same ranges. The
// callbacks pass on only success or failure and drop the count of bytes read.
constexpr uint32_t kReadSize = 64 * 1024;
using ReadAt = std::function<bool(uint64_t offset, uint8_t* buffer)>;

// A failed read ends the whole program with status 1, so a pass cut short never turns into a time.
double Seconds(const std::function<bool()>& run) {
  auto start = std::chrono::steady_clock::now();
  if (!run()) {
    std::fprintf(stderr, "reader_bench: a read failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool Sequential(const ReadAt& read, uint64_t size, uint8_t* buffer) {
  // The last step may ask for bytes past the end. With 100000 bytes the reads start at 0 and
  // 65536, and the second wants 65536 bytes where 34464 are left.
  for (uint64_t offset = 0; offset < size; offset += kReadSize)
    if (!read(offset, buffer)) return false;
  return true;
}

bool Random(const ReadAt& read, const std::vector<uint64_t>& offsets, uint8_t* buffer) {
  for (uint64_t offset : offsets)
    if (!read(offset, buffer)) return false;
  return true;
}

// Takes a copy, so sorting leaves the caller's rounds in order. An even count averages the middle
// pair: 1, 2, 4, 9 gives 3.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: zelvor_reader_bench CONTAINER PLAIN PASSWORD-FILE [ROUNDS] [RANDOM-READS]\n");
    return 2;
  }
  int rounds = argc > 4 ? std::atoi(argv[4]) : 5;
  int randomReads = argc > 5 ? std::atoi(argv[5]) : 20000;
  CContainerReader reader;
  std::string line;
  if (FILE* file = std::fopen(argv[3], "rb")) {
    for (int c; (c = std::fgetc(file)) != EOF && c != '\n' && c != '\r';) line += static_cast<char>(c);
    std::fclose(file);
  }
  std::u16string password = Utf8ToUtf16(line);
  if (!reader.Open(Utf8ToUtf16(argv[1]).c_str()) || !reader.CheckPassword(password.c_str())) {
    std::fprintf(stderr, "reader_bench: the container does not open with that password\n");
    return 1;
  }
  FileHandle plain = FileOpen(Utf8ToUtf16(argv[2]).c_str(), kAccessRead, kShareRead, kOpenExisting);
  if (!plain) return 1;
  uint64_t size = reader.PlainSize();
  std::vector<uint64_t> offsets(randomReads);
  // The fixed seed gives the same offsets on each run with the same size and count, so separate
  // runs can be compared.
  std::mt19937_64 random(15);
  for (auto& offset : offsets) offset = random() % (size - kReadSize);
  std::vector<uint8_t> buffer(kReadSize);
  ReadAt fromPlain = [&](uint64_t offset, uint8_t* out) {
    uint32_t done = 0;
    return FileReadAt(plain, offset, out, kReadSize, &done) != 0;
  };
  ReadAt fromContainer = [&](uint64_t offset, uint8_t* out) {
    uint32_t done = 0;
    return reader.Read(offset, out, kReadSize, &done) != 0;
  };
  std::vector<double> plainSeq, readerSeq, plainRandom, readerRandom;
  for (int round = 0; round < rounds; ++round) {
    plainSeq.push_back(Seconds([&] { return Sequential(fromPlain, size, buffer.data()); }));
    readerSeq.push_back(Seconds([&] { return Sequential(fromContainer, size, buffer.data()); }));
    plainRandom.push_back(Seconds([&] { return Random(fromPlain, offsets, buffer.data()); }));
    readerRandom.push_back(Seconds([&] { return Random(fromContainer, offsets, buffer.data()); }));
  }
  FileClose(plain);
  double ps = Median(plainSeq), rs = Median(readerSeq), pr = Median(plainRandom), rr = Median(readerRandom);
  std::printf("%-34s %12s %12s %8s\n", "64 KiB reads", "plain file", "container", "ratio");
  // Two seconds for the plain file and four for the container give 0.50 here but 2.00 in the
  // random row below. MB is 10^6 bytes.
  std::printf("%-34s %12.0f %12.0f %8.2f\n", "sequential, MB/s", size / ps / 1e6, size / rs / 1e6, ps / rs);
  std::printf("%-34s %12.0f %12.0f %8.2f\n", "random, reads/s", randomReads / pr, randomReads / rr, rr / pr);
  std::printf("(ratio: container rate / plain rate for sequential, container time / plain time for random;\n"
              " median of %d interleaved rounds, %d random reads each)\n", rounds, randomReads);
  return 0;
}
