// The containers a player has unlocked are found again only while a stream still holds them,
// and only for the same file, unchanged.
#include <gtest/gtest.h>

#include <memory>

#include "crypto/container_reader.h"
#include "player/unlocked_views.h"
#include "tests/batch/container_fixture.h"
#include "tests/test_support.h"

namespace {

std::shared_ptr<CPlainFileView> OpenView(const std::u16string& path, const char16_t* password) {
  auto reader = std::make_unique<CContainerReader>();
  if (!reader->Open(path.c_str()) || !reader->CheckPassword(password)) return nullptr;
  return std::make_shared<CPlainFileView>(std::move(reader));
}

ContainerIdentity Identity(const std::u16string& url, const std::u16string& path) {
  CContainerReader reader;
  EXPECT_TRUE(reader.Open(path.c_str()));
  return IdentityOf(url, reader);
}

TEST(UnlockedViews, FoundWhileHeldForTheSameContainerOnly) {
  test_support::ScratchFolder folder;
  const std::u16string a = folder.File(u"a.avi.zlv"), b = folder.File(u"b.avi.zlv");
  const std::string plain = test_support::PatternBytes(1000, 3);
  ASSERT_TRUE(test_support::MakeContainer(a, u"a.avi", plain, u"pw"));
  ASSERT_TRUE(test_support::MakeContainer(b, u"a.avi", plain, u"pw"));  // same name and size, another key
  CUnlockedViews views;
  std::shared_ptr<CPlainFileView> view = OpenView(a, u"pw");
  ASSERT_TRUE(view);
  views.Remember(Identity(u"C:\\Videos\\a.avi.zlv", a), view);

  EXPECT_EQ(views.Find(Identity(u"C:\\Videos\\a.avi.zlv", a)), view);
  EXPECT_EQ(views.Find(Identity(u"c:\\videos\\A.AVI.ZLV", a)), view);  // Windows paths ignore case
  EXPECT_EQ(views.Find(Identity(u"C:\\Videos\\b.avi.zlv", a)), nullptr);
  EXPECT_EQ(views.Find(Identity(u"C:\\Videos\\a.avi.zlv", b)), nullptr);  // replaced by another container
  EXPECT_EQ(views.Find(Identity(u"", a)), nullptr);

  const ContainerIdentity first = Identity(u"C:\\Videos\\b.avi.zlv", b);
  std::shared_ptr<CPlainFileView> other = OpenView(b, u"pw");
  views.Remember(first, other);
  other.reset();  // the last stream let go: the key is gone, and so is the entry
  EXPECT_EQ(views.Find(first), nullptr);
}

}  // namespace
