/*
 * Tests the rules that turn a file list and a command into work: which file is opened, which
 * folder is offered, how a batch request is filled and how a container moves to a new password.
 * Tests that need files on disk write them into a scratch folder, while the folder and request
 * rules run on strings alone. The password test opens containers again afterwards, so it checks
 * what is on disk as well as the reported result.
 */
#include "ui/file_commands.h"

#include <gtest/gtest.h>

#include "crypto/container_reader.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "tests/batch/container_fixture.h"
#include "tests/test_support.h"

namespace {

using test_support::MakeContainer;
using test_support::WriteBytes;
using platform::Utf16ToUtf8;

class FileCommands : public testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so the same short names can be used in
  // several tests without meeting each other's files.
  test_support::ScratchFolder scratch;
  std::u16string File(const char16_t* name) { return scratch.File(name); }
};

TEST_F(FileCommands, Candidates) {
  const std::u16string missing = File(u"missing.avi");
  const std::u16string plain = File(u"a.avi");
  const std::u16string container = File(u"b.avi.zlv");
  ASSERT_TRUE(WriteBytes(plain, "plain"));
  ASSERT_TRUE(MakeContainer(container, u"b.avi", "film", u"pw"));

  EXPECT_EQ(FirstOpenableFile({}), u"");
  // The order of the list decides: the missing file is passed over and the first usable one wins,
  // even with a container behind it.
  EXPECT_EQ(FirstOpenableFile({missing, plain, container}), plain);
  EXPECT_EQ(FirstOpenableFile({missing, container, plain}), container);  // a container opens as a file too
  EXPECT_EQ(FirstOpenableFile({missing, scratch.path()}), u"");          // a folder is no file
  EXPECT_EQ(FirstContainer({missing, plain, container}), container);
  EXPECT_EQ(FirstContainer({missing, plain}), u"");
  EXPECT_TRUE(OpensAsContainer(container));
  EXPECT_FALSE(OpensAsContainer(plain));
  const std::u16string strong = File(u"c.zlv");
  ASSERT_TRUE(test_support::MakeStrongContainer(strong, u"c.avi", "film", u"pw"));
  // A strong container counts the same as the other kind, so it wins here by standing before the
  // other one.
  EXPECT_EQ(FirstContainer({missing, plain, strong, container}), strong);
  EXPECT_TRUE(OpensAsContainer(strong));
}

TEST_F(FileCommands, ReadOnlyFilesAreNoCandidates) {
  if (test_support::RunningUnderWine()) GTEST_SKIP() << "Wine as root opens read-only files for writing";
  const std::u16string plain = File(u"a.avi");
  ASSERT_TRUE(WriteBytes(plain, "plain"));
  ASSERT_TRUE(platform::SetReadOnly(plain, true));
  // The file can still be read, so a candidate has to be open to writing as well.
  EXPECT_EQ(FirstOpenableFile({plain}), u"");
  platform::SetReadOnly(plain, false);
}

TEST(OutputFolderRules, CandidateFolderAndDialogText) {
  EXPECT_EQ(CandidateFolder(u"D:\\v\\a.avi"), u"D:\\v");
  // The text before the last backslash is taken, which leaves a bare drive for a file in the root.
  // A name without a backslash comes back whole.
  EXPECT_EQ(CandidateFolder(u"C:\\clip.avi"), u"C:");
  EXPECT_EQ(CandidateFolder(u"clip.avi"), u"clip.avi");
  // On Windows a bare "C:" means the current folder of that drive, so the root's backslash has to
  // be put back. Other folders pass unchanged.
  EXPECT_EQ(FolderForDialog(u"C:"), u"C:\\");
  EXPECT_EQ(FolderForDialog(u"D:\\v"), u"D:\\v");
  EXPECT_EQ(FolderForDialog(u""), u"");
}

TEST(BatchRequest, FilledFromTheCommand) {
  CZelvorArgs args;
  // Values from an earlier run: the file list must be replaced, while the source folder must
  // survive the call.
  args.files = {u"old"};
  args.sourceFolder = u"C:";
  FillBatchRequest(&args, true, {u"C:\\a.avi", u"C:\\b.zlv"}, u"C:\\", u"pw");
  EXPECT_EQ(args.files, (std::vector<std::u16string>{u"C:\\a.avi", u"C:\\b.zlv"}));
  // One closing separator is dropped, so the root "C:\" becomes "C:".
  EXPECT_EQ(args.outputFolder, u"C:");
  EXPECT_EQ(args.password, u"pw");
  EXPECT_EQ(args.encrypt, 1);
  EXPECT_EQ(args.verb, 1);
  EXPECT_EQ(args.sourceFolder, u"C:");

  // The same args are filled again, so the empty list has to clear the two earlier files. Just one
  // separator is cut from the folder: "D:\out\/" keeps its backslash.
  FillBatchRequest(&args, false, {}, u"D:\\out\\/", u"x");
  EXPECT_TRUE(args.files.empty());
  EXPECT_EQ(args.outputFolder, u"D:\\out\\");
  EXPECT_EQ(args.encrypt, 0);
  EXPECT_EQ(args.verb, 2);

  // The strong format is written only by an encrypt run that asks for it.
  const struct {
    bool encrypt, strong;
    int32_t format;
  } formats[] = {{true, false, 1}, {true, true, 2}, {false, true, 1}, {false, false, 1}};
  for (const auto& f : formats) {
    // One args object serves all rows, so the row after the strong one also shows that format goes
    // back from 2 to 1 and is not left standing.
    FillBatchRequest(&args, f.encrypt, {}, u"D:\\", u"x", f.strong);
    EXPECT_EQ(args.format, f.format) << "encrypt " << f.encrypt << ", strong " << f.strong;
  }
}

// Two containers under the old password, one under another, a plain file, a missing file; two
// strong containers (format 2), one under the old password and one under another.
TEST_F(FileCommands, RekeyResultsPerRow) {
  const std::u16string first = File(u"1.zlv"), second = File(u"2.zlv"), other = File(u"3.zlv");
  const std::u16string plain = File(u"4.avi"), strong = File(u"5.zlv"), strongOther = File(u"6.zlv");
  ASSERT_TRUE(MakeContainer(first, u"1", "one", u"old"));
  ASSERT_TRUE(MakeContainer(second, u"2", "two", u"old"));
  ASSERT_TRUE(MakeContainer(other, u"3", "three", u"another"));
  ASSERT_TRUE(WriteBytes(plain, "plain"));
  ASSERT_TRUE(test_support::MakeStrongContainer(strong, u"5", "five", u"old"));
  ASSERT_TRUE(test_support::MakeStrongContainer(strongOther, u"6", "six", u"another"));

  // Wrapping the result makes this a comparison of text; two raw char16_t pointers would be
  // compared by address.
  EXPECT_EQ(std::u16string(RekeyContainer(first, u"old", u"new")), kRekeyDone);
  EXPECT_EQ(std::u16string(RekeyContainer(second, u"old", u"new")), kRekeyDone);
  EXPECT_EQ(std::u16string(RekeyContainer(other, u"old", u"new")), kRekeyWrongPassword);
  // A plain file and a missing file share one result, as neither opens as a container.
  EXPECT_EQ(std::u16string(RekeyContainer(plain, u"old", u"new")), kRekeyOpenFailed);
  EXPECT_EQ(std::u16string(RekeyContainer(File(u"gone.zlv"), u"old", u"new")), kRekeyOpenFailed);
  EXPECT_EQ(std::u16string(RekeyContainer(strong, u"old", u"new")), kRekeyDone);
  EXPECT_EQ(std::u16string(RekeyContainer(strongOther, u"old", u"new")), kRekeyWrongPassword);
  // Reads both strong files back: the changed one takes the new password, and the refused one
  // still takes its own, so a refusal must not alter the file's password.
  for (const auto& [path, password] : {std::pair{strong, u"new"}, std::pair{strongOther, u"another"}}) {
    CContainerReader reader;
    ASSERT_TRUE(reader.Open(path.c_str()));
    EXPECT_TRUE(reader.CheckPassword(password)) << Utf16ToUtf8(path);
  }

  CEncryptFile check;
  ASSERT_TRUE(check.Open(first.c_str()));
  EXPECT_TRUE(check.CheckPassword(u"new"));
  // The same object opens a second file next, so the first is closed before that.
  check.Close();
  ASSERT_TRUE(check.Open(other.c_str()));
  EXPECT_TRUE(check.CheckPassword(u"another"));
}

}  // namespace

namespace {

TEST_F(FileCommands, RekeyCandidateIsTheFirstSelectedContainer) {
  const std::u16string plain = File(u"a.avi"), first = File(u"b.zlv"), second = File(u"c.zlv");
  ASSERT_TRUE(WriteBytes(plain, "plain"));
  ASSERT_TRUE(MakeContainer(first, u"b", "b", u"pw"));
  ASSERT_TRUE(MakeContainer(second, u"c", "c", u"pw"));
  const std::vector<std::u16string> rows{plain, first, second};

  RekeyChoice empty = ChooseRekeyContainer({}, {});
  EXPECT_EQ(std::u16string(empty.message), kNothingToRekey);
  EXPECT_FALSE(empty.warning);
  // The order of the checks shows here: an empty list gives the plain notice above, while rows
  // without a selection give a warning.
  RekeyChoice unselected = ChooseRekeyContainer(rows, {});
  EXPECT_EQ(std::u16string(unselected.message), u"没有选中的文件!\n");
  EXPECT_TRUE(unselected.warning);
  RekeyChoice onlyPlain = ChooseRekeyContainer(rows, {0});
  EXPECT_EQ(std::u16string(onlyPlain.message), kNothingToRekey);
  EXPECT_TRUE(onlyPlain.container.empty());
  // The numbers are indexes into rows. Row 0 is the plain file and is passed over, so row 2,
  // c.zlv, is chosen although the unselected b.zlv stands before it.
  EXPECT_EQ(ChooseRekeyContainer(rows, {0, 2}).container, second);
  EXPECT_EQ(ChooseRekeyContainer(rows, {0, 1, 2}).container, first);
  // A null message means that a container was found. It is compared as a pointer because building
  // a string from null is undefined.
  EXPECT_EQ(ChooseRekeyContainer(rows, {0, 1, 2}).message, nullptr);
}

}  // namespace
