// Where each adder puts its rows, and that the view mirrors the rows exactly.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/file_system.h"
#include "platform/path.h"
#include "tests/test_support.h"
#include "ui/file_list.h"

namespace {

using platform::Utf16ToUtf8;
using test_support::ScratchFolder;

// Keeps the names it is told, as a list view would show them.
class CRecordingView : public FileListView {
 public:
  // Inserting at the given index, as a real list view does, makes a wrong index from the list show
  // up as a wrong order of names.
  void InsertRow(size_t index, const FileRow& row) override { names.insert(names.begin() + index, row.name); }
  void DeleteRow(size_t index) override { names.erase(names.begin() + index); }
  void DeleteAllRows() override { names.clear(); }
  // Statuses are kept under the index given at the time and do not shift when rows are inserted or
  // deleted, so they should be read before rows move again.
  void SetStatusText(size_t index, const std::u16string& text) override { statuses[index] = text; }
  std::vector<std::u16string> names;
  std::map<size_t, std::u16string> statuses;
};

class FileListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char16_t* name : {u"x", u"a", u"b", u"c"}) ASSERT_TRUE(test_support::WriteBytes(File(name), "data"));
  }
  std::u16string File(const std::u16string& name) const { return scratch.File(name); }

  // The rows' names, checked against what the view shows.
  std::string Names() const {
    // Walks the rows and compares each with the view. at() throws if the view has too few names,
    // and the size check after the loop finds names left over in it.
    std::string joined;
    for (size_t i = 0; i < list.Count(); ++i) {
      EXPECT_EQ(Utf16ToUtf8(view.names.at(i)), Utf16ToUtf8(list.Rows()[i].name));
      joined += (joined.empty() ? "" : " ") + Utf16ToUtf8(list.Rows()[i].name);
    }
    EXPECT_EQ(view.names.size(), list.Count());
    return joined;
  }

  ScratchFolder scratch;
  CRecordingView view;
  // The list holds a pointer to the view, so the view must be declared first: members are built in
  // this order and destroyed in reverse.
  CFileList list{&view};
};

TEST_F(FileListTest, OpenDialogSelectionLandsOnTopInReverse) {
  list.AddFileRow(0, File(u"x"));
  // Each file goes in at row 0 in turn: "a x", then "b a x", then "c b a x".
  list.AddSelectedFiles({File(u"a"), File(u"b"), File(u"c")});
  EXPECT_EQ(Names(), "c b a x");
}

TEST_F(FileListTest, DroppedFilesLandOnTopInDropOrderWithoutFolders) {
  list.AddFileRow(0, File(u"x"));
  // A skipped folder must not use up a position: a lands on row 0 and b on row 1, although b is
  // the fourth path dropped.
  list.AddDroppedFiles({scratch.path(), File(u"a"), scratch.path(), File(u"b")});
  EXPECT_EQ(Names(), "a b x");
}

TEST_F(FileListTest, FolderFilesAreAppendedWithoutSubFolders) {
  ScratchFolder other;
  for (const char16_t* name : {u"one.avi", u"two.mkv", u"three"}) {
    ASSERT_TRUE(test_support::WriteBytes(other.File(name), "v"));
  }
  ASSERT_TRUE(platform::CreateFolder(other.File(u"sub")));
  ASSERT_TRUE(test_support::WriteBytes(platform::JoinPath(other.File(u"sub"), u"deep.avi"), "v"));
  list.AddFileRow(0, File(u"x"));
  ASSERT_EQ(list.AddFolderFiles(other.path()), 1);
  ASSERT_EQ(list.Count(), 4u);
  EXPECT_EQ(Utf16ToUtf8(list.Rows()[0].name), "x");
  // The order of a folder listing is up to the system, so the names are compared without order. A
  // multiset still shows a file added twice, which a set would hide.
  std::multiset<std::string> added;
  for (size_t i = 1; i < 4; ++i) {
    added.insert(Utf16ToUtf8(list.Rows()[i].name));
    EXPECT_EQ(Utf16ToUtf8(list.Rows()[i].path), Utf16ToUtf8(other.File(list.Rows()[i].name)));
  }
  EXPECT_EQ(added, (std::multiset<std::string>{"one.avi", "two.mkv", "three"}));
  // Called for its checks of the view; the text is not needed.
  Names();

  ScratchFolder empty;
  // 1 means that the folder could be listed, even with nothing in it, and 0 that it could not.
  // Neither call may change the row count.
  EXPECT_EQ(list.AddFolderFiles(empty.path()), 1);
  EXPECT_EQ(list.AddFolderFiles(other.File(u"missing")), 0);
  EXPECT_EQ(list.Count(), 4u);
}

TEST_F(FileListTest, RequestRowsInOrderDuplicatesKeptAndUsablePaths) {
  // The missing file keeps a row but is left out of the usable paths; the folder gets no row at
  // all.
  list.AddRequestRows({File(u"a"), File(u"gone"), File(u"a"), scratch.path(), File(u"b")});
  EXPECT_EQ(Names(), "a gone a b");
  std::vector<std::u16string> usable = {File(u"a"), File(u"a"), File(u"b")};
  EXPECT_EQ(list.UsablePaths(), usable);
}

TEST_F(FileListTest, RemoveSelectedRowsAllRowsAndSetStatus) {
  list.AddRequestRows({File(u"a"), File(u"b"), File(u"c"), File(u"x"), File(u"a"), File(u"b")});
  // Both indexes refer to the rows before the call: "a b c x a b" loses the second a and the first
  // b. Removing 1 first would shift the row meant by 4.
  list.RemoveRows({4, 1});
  EXPECT_EQ(Names(), "a c x b");
  list.SetStatus(2, u"完成");
  EXPECT_EQ(Utf16ToUtf8(list.Rows()[2].status), "完成");
  EXPECT_EQ(Utf16ToUtf8(view.statuses[2]), "完成");
  list.RemoveAll();
  EXPECT_EQ(Names(), "");
}

}  // namespace
