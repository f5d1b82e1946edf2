// The plain file as the player's byte stream reads it: any range, partly covered blocks at
// either end included, from several threads at once.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "crypto/container_reader.h"
#include "player/plain_file_view.h"
#include "tests/batch/container_fixture.h"
#include "tests/test_support.h"

namespace {

constexpr char16_t kPassword[] = u"view";

// MakeView writes a container and keeps its plain bytes in plain; ReadRange and Expected then
// answer for the same range, one through the view and one from memory. MakeView must come first,
// or Expected has nothing to compare with.
class PlainFileViewTest : public ::testing::Test {
 protected:
  // A view of a container holding size pattern bytes.
  std::unique_ptr<CPlainFileView> MakeView(size_t size) {
    plain = test_support::PatternBytes(size, 7);
    std::u16string path = folder.File(u"clip.avi.zlv");
    EXPECT_TRUE(test_support::MakeContainer(path, u"clip.avi", plain, kPassword));
    auto reader = std::make_unique<CContainerReader>();
    EXPECT_TRUE(reader->Open(path.c_str()));
    // The password is checked while the test still has the reader, which is then moved into the
    // view.
    EXPECT_TRUE(reader->CheckPassword(kPassword));
    return std::make_unique<CPlainFileView>(std::move(reader));
  }

  std::string ReadRange(CPlainFileView& view, uint64_t offset, uint32_t count) {
    std::string buffer(count, '\0');
    // A Read that leaves done untouched is caught: for a count of 16, 12345 fails the check below.
    uint32_t done = 12345;
    EXPECT_TRUE(view.Read(offset, &buffer[0], count, &done));
    EXPECT_LE(done, count);
    buffer.resize(done);
    return buffer;
  }

  std::string Expected(uint64_t offset, uint32_t count) const {
    // substr shortens a count that runs past the end but throws for an offset beyond it, hence the
    // test first.
    return offset >= plain.size() ? std::string() : plain.substr(offset, count);
  }

  test_support::ScratchFolder folder;
  std::string plain;
};

TEST_F(PlainFileViewTest, RangesAtBlockEdgesAndTheEnd) {
  const uint64_t size = 100000 + 5;  // the last block holds 5 plain bytes and 11 of filler
  auto view = MakeView(size);
  EXPECT_EQ(view->Size(), size);
  const struct {
    uint64_t offset;
    uint32_t count;
  } ranges[] = {{0, 0},         {0, 1},          {0, 16},        {0, 17},       {1, 15},  {1, 16},
                {15, 2},        {16, 16},        {17, 31},       {5, 70000},    {48, 64}, {size - 5, 5},
                {size - 6, 16}, {size - 1, 100}, {size - 21, 21}, {size, 16},   {size + 100, 1},
                {0, static_cast<uint32_t>(size)}, {3, static_cast<uint32_t>(size)}};
  for (const auto& range : ranges) {
    SCOPED_TRACE(testing::Message() << "offset " << range.offset << " count " << range.count);
    // Compared as a bool so that a mismatch does not print up to 100 kB of bytes.
    EXPECT_EQ(ReadRange(*view, range.offset, range.count) == Expected(range.offset, range.count), true);
  }
}

TEST_F(PlainFileViewTest, RandomRangesFromFourThreads) {
  const uint64_t size = 1 << 20;
  auto view = MakeView(size);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Seeded with the thread's index, so each run asks for the same ranges.
      std::mt19937_64 random(t);
      for (int i = 0; i < 200; ++i) {
        // Offsets reach 63 bytes past the end, so some reads start where nothing is left.
        uint64_t offset = random() % (size + 64);
        uint32_t count = static_cast<uint32_t>(random() % 65537);
        std::string got = ReadRange(*view, offset, count);
        if (got != Expected(offset, count)) {
          ADD_FAILURE() << "offset " << offset << " count " << count;
          return;
        }
      }
    });
  }
  // The threads hold references to view and the fixture, so they must end before the test does.
  for (std::thread& thread : threads) thread.join();
}

}  // namespace
