// Writes the fuzz targets' seed corpus into <folder>/<target>/: small containers, valid and
// broken, under the password "pw"; zlv command lines (arguments separated by NUL bytes); and
// password files. Usage: make_fuzz_corpus <folder>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "crypto/container_v2_writer.h"
#include "crypto/encrypt_file.h"
#include "fuzz/scratch_file.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "platform/path.h"

using namespace platform;

namespace {

// Deterministic plain bytes that are not all alike.
std::string Plain(size_t size) {
  std::string bytes(size, '\0');
  // 251 is prime, so the pattern repeats only after 251 bytes and neighbouring cipher blocks
  // differ; it starts 7, 138, 18.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + 7) % 251);
  return bytes;
}

// A container as CEncryptFile writes it, with the given cipher block size.
std::string Written(const std::string& plain, const std::u16string& name, int blockSize = 16) {
  std::u16string path = fuzz::ScratchPath("seed.zlv");
  // Calls share one scratch path, so the previous container is removed before kCreateNew claims
  // the name.
  DeleteFileAt(path);
  CEncryptFile container;
  // An empty result means failure; WriteSeeds reports it under the seed's name.
  if (!container.Create(path.c_str(), name.c_str(), kCreateNew)) return "";
  container.SetPassword(u"pw", 16, blockSize);  // before SetDataSize: the filler follows the block size
  container.SetDataSize(plain.size());
  // The 64 spare bytes keep filler after a short last chunk inside the buffer: it is shorter than
  // a block, so at most 31 bytes for the block sizes used here.
  std::vector<uint8_t> buffer(plain.size() + 64);
  memcpy(buffer.data(), plain.data(), plain.size());
  if (!container.BeginData()) return "";
  // Chunks match the file job's 20480-byte buffer, so 20481 bytes take two calls. 20480 is whole
  // blocks of 16 or 32 but not of 24, so a seed with 24-byte blocks has to fit in one chunk, as
  // the 34-byte one does.
  for (size_t done = 0; done < plain.size(); done += 20480) {
    uint32_t count = static_cast<uint32_t>(std::min<size_t>(20480, plain.size() - done));
    if (!container.WriteData(buffer.data() + done, count)) return "";
  }
  if (!container.WriteTrailer()) return "";
  container.Close();
  return fuzz::ReadWholeFile(path);
}

// Overwrites two bytes in place, low byte first: 44 becomes 2C 00. The string must already reach
// offset + 1, and value must fit 16 bits.
void Put16(std::string& bytes, size_t offset, uint32_t value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}

// Takes its own copy, so one good container can be the base of many broken ones.
std::string Changed(std::string bytes, const std::function<void(std::string&)>& change) {
  change(bytes);
  return bytes;
}

struct Seed {
  const char* name;
  std::string bytes;
};

// The edits below rest on the layout of seventeen: 28 header bytes, 32 of data (17 plus 15
// filler), 5 of name and 16 of check value, 81 in all. Bytes 4 and 5 hold header plus trailer, 49
// here. Dropping the check value makes that 33 and dropping the name 44, so those two seeds still
// add up; the byte inserted at 40 leaves a data region of 33, which is not whole blocks.
std::vector<Seed> ContainerSeeds() {
  const std::string seventeen = Written(Plain(17), u"a.avi");
  // The stored name follows the current code page: under 936 this one takes 12 bytes, two for each
  // Chinese character. The setting outlives the call, so it is put back before the other seeds are
  // written.
  SetAnsiCodePage(936);
  const std::string chinese = Written(Plain(40), u"中文视频.avi");
  SetAnsiCodePage(0);
  return {
      {"empty", Written("", u"a.avi")},
      {"one_byte", Written(Plain(1), u"a.avi")},
      {"seventeen", seventeen},
      {"two_chunks", Written(Plain(20481), u"movie.mkv")},
      {"block24", Written(Plain(34), u"b24.avi", 24)},
      {"block32", Written(Plain(17), u"b32.avi", 32)},
      {"chinese_name_936", chinese},
      {"long_name", Written(Plain(5), std::u16string(300, u'n') + u".avi")},
      {"path_in_name", Written(Plain(5), u"..\\..\\evil/x.avi")},
      {"device_name", Written(Plain(5), u"CON.avi")},
      {"flags_03", Changed(seventeen, [](std::string& b) { b[11] = 0x03; })},
      {"no_check_value", Changed(seventeen, [](std::string& b) { b.resize(b.size() - 16); Put16(b, 4, 5 + 28); b[11] = 0x05; })},
      {"empty_name", Changed(seventeen, [](std::string& b) { b.erase(b.size() - 21, 5); Put16(b, 4, 44); Put16(b, 6, 0); })},
      {"key24", Changed(seventeen, [](std::string& b) { b[9] = 24; })},
      {"bad_magic", Changed(seventeen, [](std::string& b) { b[0] = 'Z'; })},
      {"huge_pad", Changed(seventeen, [](std::string& b) { b[10] = char(255); })},
      {"cut_by_one", Changed(seventeen, [](std::string& b) { b.pop_back(); })},
      {"not_whole_blocks", Changed(seventeen, [](std::string& b) { b.insert(40, 1, 'x'); })},
      {"header_only", seventeen.substr(0, 28)},
      {"short_header", seventeen.substr(0, 27)},
  };
}

std::string Args(std::initializer_list<const char*> args) {
  std::string bytes;
  for (const char* arg : args) bytes += std::string(arg) + '\0';
  // Only separators may remain: the options target would read a final NUL as one more, empty
  // argument. The list must therefore not be empty.
  bytes.pop_back();
  return bytes;
}

std::vector<Seed> OptionSeeds() {
  // Accepted and refused command lines are mixed so that both outcomes of ParseOptions have a
  // start; 70000, for one, is above the 65535 a code page may reach.
  return {
      {"encrypt", Args({"encrypt", "a.avi", "b.avi", "-o", "out"})},
      {"decrypt_password_file", Args({"decrypt", "--password-file=pw.txt", "--overwrite", "a.avi.zlv"})},
      {"passwd_stdin", Args({"passwd", "--password-file", "-", "--new-password-file", "new.txt", "c.zlv"})},
      {"info_quiet", Args({"-q", "info", "c.zlv"})},
      {"check_codepage", Args({"--codepage", "936", "check", "中文.zlv"})},
      {"short_options_joined", Args({"-qoout", "encrypt", "--keep-both", "a"})},
      {"end_of_options", Args({"decrypt", "--", "-file.zlv", "--help"})},
      {"help", Args({"--help"})},
      {"version", Args({"--version"})},
      {"both_answers", Args({"encrypt", "--overwrite", "--keep-both", "a"})},
      {"bad_codepage", Args({"--codepage=70000", "info", "x"})},
      {"option_not_for_command", Args({"info", "-o", "out", "x"})},
      {"invalid_utf8", Args({"encrypt", "\xC3\x28\xFF", "-o", "\xED\xA0\x80"})},
  };
}

std::vector<Seed> PasswordFileSeeds() {
  // The seed with a NUL inside passes its length, since a plain literal would end at that NUL. The
  // malformed ones each break UTF-8 differently: C0 AF is '/' in two bytes, ED A0 80 a surrogate,
  // F4 90 80 80 is U+110000, and E4 B8 lacks its third byte.
  return {
      {"line", "secret\n"},
      {"no_line_end", "secret"},
      {"crlf", "secret\r\nsecond line\r\n"},
      {"bom_chinese", "\xEF\xBB\xBF密码123\n"},
      {"empty_line", "\n"},
      {"lone_cr", "\r"},
      {"nul", std::string("a\0b\n", 4)},
      {"overlong_form", "\xC0\xAF\n"},
      {"surrogate", "\xED\xA0\x80\n"},
      {"four_bytes", "\xF0\x9F\x98\x80pw\n"},
      {"above_unicode", "\xF4\x90\x80\x80\n"},
      {"cut_sequence", "pw\xE4\xB8"},
      {"too_long", std::string(65537, 'a') + "\n"},
  };
}

// Request heads for the serve decision: method, target, Host, Range, If-Range, flags.
std::vector<Seed> HttpDecisionSeeds() {
  // The token must equal kToken in the http_decision target, or these requests would never reach a
  // file. The open_end range starts at the last byte of "big", whose size is 18446744073709551614.
  // In http10 the flag bytes 2, 3, 1 mean no Host, parse value 3 % 3 = 0 and version 10.
  const std::string file = "/00112233445566778899aabbccddeeff/a.mp4";
  return {
      {"whole", Args({"GET", file.c_str(), "127.0.0.1:8080"})},
      {"range", Args({"GET", file.c_str(), "localhost:8080", "bytes=10-99"})},
      {"suffix", Args({"HEAD", file.c_str(), "127.0.0.1", "bytes=-5000"})},
      {"open_end", Args({"GET", "/00112233445566778899aabbccddeeff/big", "127.0.0.1", "bytes=18446744073709551613-"})},
      {"if_range", Args({"GET", file.c_str(), "127.0.0.1", "bytes=0-0", "\"e\""})},
      {"several", Args({"GET", file.c_str(), "127.0.0.1", "bytes=0-1,4-5"})},
      {"index", Args({"GET", "/00112233445566778899aabbccddeeff/?x", "127.0.0.1:8080"})},
      {"encoded", Args({"GET", "/00112233445566778899aabbccddeeff/a%2Emp4", "127.0.0.1"})},
      {"rebinding", Args({"GET", file.c_str(), "evil.example:8080"})},
      {"post", Args({"POST", file.c_str(), "127.0.0.1"})},
      {"http10", Args({"GET", file.c_str(), "", "", "", "\x02\x03\x01"})},
  };
}

// Strong containers under "pw" at the smallest cost: empty, one byte, a chunk's edge, two chunks.
std::string StrongSeed(size_t plainSize, const std::string& name) {
  // Built in memory, without the scratch file. Begin comes first, then the head, then the chunks
  // in order, as they lie in the container.
  CContainerV2Writer writer;
  if (!writer.Begin(u"pw", Argon2Cost{1, 8, 1}, name, plainSize)) return "";
  std::string bytes = writer.Head();
  for (uint64_t chunk = 0; chunk < writer.Chunks(); ++chunk) {
    const size_t first = chunk * kV2ChunkPlain;
    // The last piece may be short: 65537 bytes leave a single byte for the second chunk.
    std::string piece(std::min<size_t>(kV2ChunkPlain, plainSize - first), '\0');
    for (size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>((first + i) * 7);
    uint8_t tag[kGcmTagSize];
    if (!writer.SealChunk(reinterpret_cast<uint8_t*>(&piece[0]), static_cast<uint32_t>(piece.size()), tag)) return "";
    // Appended only after sealing, when piece holds the enciphered bytes; its tag follows
    // directly.
    bytes += piece;
    bytes.append(reinterpret_cast<const char*>(tag), sizeof tag);
  }
  return bytes;
}

std::vector<Seed> StrongContainerSeeds() {
  return {
      {"empty", StrongSeed(0, "")},
      {"one_byte", StrongSeed(1, "a.txt")},
      {"chunk_edge", StrongSeed(65536, "影片.mkv")},
      {"two_chunks", StrongSeed(65537, "clip.mp4")},
  };
}

int WriteSeeds(const std::u16string& folder, const std::vector<Seed>& seeds, const char* extension = "") {
  CreateFolder(folder);
  for (const auto& seed : seeds) {
    std::u16string path = JoinPath(folder, Utf8ToUtf16(std::string(seed.name) + extension));
    // Empty bytes mark a seed that could not be built, so an intentionally empty seed cannot be
    // listed. The first failure ends the set, leaving files already written in place.
    if (seed.bytes.empty() ||
        !fuzz::WriteWholeFile(path, reinterpret_cast<const uint8_t*>(seed.bytes.data()), seed.bytes.size())) {
      fprintf(stderr, "make_fuzz_corpus: cannot make seed %s\n", seed.name);
      return 0;
    }
  }
  printf("%zu seeds in %s\n", seeds.size(), Utf16ToUtf8(folder).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: make_fuzz_corpus <folder>\n");
    return 2;
  }
  std::u16string root = Utf8ToUtf16(argv[1]);
  // The root is made before the target folders that go below it.
  CreateFolder(root);
  // Each set is built only when the one before it was written whole, so a failure skips the rest
  // and the exit code is 1.
  bool ok = WriteSeeds(JoinPath(root, u"container"), ContainerSeeds(), ".zlv") &&
            WriteSeeds(JoinPath(root, u"strong_container"), StrongContainerSeeds(), ".zlv") &&
            WriteSeeds(JoinPath(root, u"options"), OptionSeeds()) &&
            WriteSeeds(JoinPath(root, u"password_file"), PasswordFileSeeds()) &&
            WriteSeeds(JoinPath(root, u"http_decision"), HttpDecisionSeeds());
  return ok ? 0 : 1;
}
