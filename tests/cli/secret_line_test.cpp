// A password line is read into one buffer that never moves, whatever its length: a buffer that
// grew would leave a copy of the password behind, unwiped.
#include <gtest/gtest.h>

#include <string>

#include "cli/password_source.h"
#include "cli/secret_line.h"

namespace {

TEST(SecretLineTest, TheLineNeverMovesWhateverItsLength) {
  constexpr size_t kLimit = kMaxPasswordLineBytes + 6;  // what zlv reads from standard input
  struct Row {
    std::string input;
    size_t kept;  // bytes of input the line keeps
    bool read;
  } rows[] = {
      {"", 0, true},
      {"\n", 1, true},
      {"pw\nnext line", 3, true},
      {std::string(255, 'a') + "\n", 256, true},
      {std::string(256, 'a') + "\n", 257, true},  // past the room the reader once had
      {std::string(5000, 'b'), 5000, true},       // no line end: the end of input ends it
      {std::string(kLimit - 1, 'c') + "\n", kLimit, true},
      {std::string(kLimit + 10, 'd'), kLimit, true},  // cut at the limit
      {std::string(300, 'e') + "!", 300, false},      // '!' stands for an error or Ctrl+C
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.input.size()) + " bytes");
    size_t next = 0;
    const char* first = nullptr;
    std::string line = "old";
    bool read = ReadSecretLine(
        [&](char* c) {
          if (next == row.input.size()) return 0;
          if (row.input[next] == '!') return -1;
          if (!first) first = line.data();
          *c = row.input[next++];
          return 1;
        },
        kLimit, &line);
    EXPECT_EQ(read, row.read);
    EXPECT_EQ(line.size(), row.kept);
    EXPECT_TRUE(line == row.input.substr(0, row.kept));
    if (first) {
      EXPECT_EQ(static_cast<const void*>(line.data()), static_cast<const void*>(first)) << "the line moved";
    }
  }
}

}  // namespace
