#include "batch/output_folder.h"

#include <gtest/gtest.h>

namespace {

TEST(OutputFolder, TrimsBackslashesThenSlashes) {
  const struct {
    const char16_t* typed;
    const char16_t* stored;
  } cases[] = {
      {u"D:\\out", u"D:\\out"},
      {u"D:\\out\\", u"D:\\out"},
      {u"D:\\out\\\\", u"D:\\out"},
      {u"D:\\out/", u"D:\\out"},
      {u"D:\\out//", u"D:\\out"},
      {u"D:\\out\\/", u"D:\\out\\"},   // the slashes go last, the backslash before them stays
      {u"D:\\out/\\", u"D:\\out"},
      {u"D:\\out/\\/", u"D:\\out/\\"},  // one run of each, no more
      {u"C:\\", u"C:"},
      {u"\\\\", u""},
      {u"", u""},
      {u"D:\\a b\\中文\\", u"D:\\a b\\中文"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimOutputFolder(c.typed), std::u16string(c.stored)) << testing::PrintToString(std::u16string(c.typed));
  }
}

}  // namespace
