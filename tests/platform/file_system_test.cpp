/*
 * Checks the file-system functions against real entries in a temporary directory: queries that
 * tell kinds of entry apart, creation of directory trees, and renames, replacements, write probes
 * and removal. Ordinary failures are expected as a false or non-zero result; the empty path given
 * to CreateDirectoryTree is the case that raises. After a refused operation the tests look at the
 * entries again, since leaving existing data untouched is part of what is checked. Parts that need
 * links, special files or an immutable file are left out where the helper cannot make them.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include "fault_injection.h"
#include "platform/exceptions.h"
#include "test_support.h"

namespace velmora {
namespace {

using test::TTempDir;

class FileSystemTest : public testing::Test {
 protected:
  TTempDir dir;
  std::string At(const char* name) { return dir.Join(name); }
};

TEST_F(FileSystemTest, FileAndDirectoryQueriesTellTheKindsApart) {
  test::WriteFileBytes(At("php.ini"), "x");
  test::MakeDir(At("cert"));
  EXPECT_TRUE(IsExistingFile(At("php.ini")));
  EXPECT_FALSE(IsExistingDirectory(At("php.ini")));
  EXPECT_TRUE(IsExistingDirectory(At("cert")));
  EXPECT_FALSE(IsExistingFile(At("cert")));
  // A trailing separator does not stop a directory from being recognised.
  EXPECT_TRUE(IsExistingDirectory(At("cert") + test::Separator()));
  EXPECT_FALSE(IsExistingFile(At("missing")));
  EXPECT_FALSE(IsExistingDirectory(At("missing")));
  EXPECT_FALSE(IsExistingFile(At("missing") + test::Separator() + "php.ini"));
  // For a query the empty path is simply no file, not an error.
  EXPECT_FALSE(IsExistingFile(""));
}

TEST_F(FileSystemTest, OneLevelOfLinksIsFollowed) {
  test::WriteFileBytes(At("real.ini"), "x");
  test::MakeDir(At("realdir"));
  if (!test::MakeSymbolicLink(At("real.ini"), At("link.ini"))) GTEST_SKIP() << "no links here";
  // The target is relative to the directory that holds the link, not to the working directory of
  // the test. ASSERT is used from here on because the first link has shown that links can be made.
  ASSERT_TRUE(test::MakeSymbolicLink("realdir", At("linkdir")));  // relative target
  ASSERT_TRUE(test::MakeSymbolicLink(At("gone.ini"), At("dangling.ini")));
  EXPECT_TRUE(IsExistingFile(At("link.ini")));
  EXPECT_TRUE(IsExistingDirectory(At("linkdir")));
  EXPECT_FALSE(IsExistingFile(At("linkdir")));
  EXPECT_FALSE(IsExistingFile(At("dangling.ini")));
  // Not following: the link itself is an entry that is not a directory.
  EXPECT_TRUE(IsExistingFile(At("dangling.ini"), false));
  // Without following, a link to a directory is no longer a directory, the counterpart of the
  // dangling link that counts as a file.
  EXPECT_FALSE(IsExistingDirectory(At("linkdir"), false));
}

TEST_F(FileSystemTest, OnlyARegularFileAfterEveryLinkCountsAsARegularFile) {
  test::WriteFileBytes(At("php.ini"), "x");
  test::MakeDir(At("dir.ini"));
  EXPECT_TRUE(IsExistingRegularFile(At("php.ini")));
  EXPECT_FALSE(IsExistingRegularFile(At("dir.ini")));
  EXPECT_FALSE(IsExistingRegularFile(At("missing.ini")));
  EXPECT_FALSE(IsExistingRegularFile(""));
  // link2.ini leads to link.ini and that to php.ini, so a query that followed a single link would
  // stop at another link and not at the regular file.
  if (test::MakeSymbolicLink(At("php.ini"), At("link.ini")) &&
      test::MakeSymbolicLink(At("link.ini"), At("link2.ini"))) {
    EXPECT_TRUE(IsExistingRegularFile(At("link2.ini")));  // two levels of links
  }
  for (const test::TSpecialFile kind :
       {test::TSpecialFile::NullDevice, test::TSpecialFile::ZeroDevice, test::TSpecialFile::Fifo,
        test::TSpecialFile::Socket}) {
    const std::string path = At("special");
    if (!test::MakeSpecialFile(path, kind)) continue;
    EXPECT_FALSE(IsExistingRegularFile(path)) << static_cast<int>(kind);
    // The next kind is made under the same name, so this one has to go first.
    RemoveFile(path);
  }
}

TEST_F(FileSystemTest, CreateDirectoryTreeMakesMissingParentsOutermostFirst) {
  const char s = test::Separator();
  // The path ends in a delimiter and neither php nor cert exists yet, so one call has to make both
  // levels.
  const std::string deep = dir.Path() + s + "php" + s + "cert" + s;
  EXPECT_TRUE(CreateDirectoryTree(deep));
  EXPECT_TRUE(test::DirectoryExists(At("php")));
  EXPECT_TRUE(IsExistingDirectory(deep));
  EXPECT_TRUE(CreateDirectoryTree(deep));                            // already there
  // The last component is made as a directory too; it is not taken for a file name and dropped.
  EXPECT_TRUE(CreateDirectoryTree(dir.Path() + s + "a" + s + "b"));  // without the delimiter
  EXPECT_TRUE(test::DirectoryExists(At("a") + s + "b"));
}

// The file blocks the path once as its last component and once as a parent. Both give false
// without an exception, and the file keeps its bytes.
TEST_F(FileSystemTest, CreateDirectoryTreeFailsWhereAFileStandsInTheWay) {
  const char s = test::Separator();
  test::WriteFileBytes(At("cert"), "not a directory");
  EXPECT_FALSE(CreateDirectoryTree(At("cert") + s));
  EXPECT_FALSE(CreateDirectoryTree(At("cert") + s + "deeper" + s));
  EXPECT_EQ(test::ReadFileBytes(At("cert")), "not a directory");
}

TEST_F(FileSystemTest, CreateDirectoryTreeRaisesForTheEmptyPath) {
  try {
    CreateDirectoryTree("");
    FAIL() << "no error raised";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Message(), "Cannot create empty directory");
    EXPECT_EQ(e.IoErrorCode(), 3);
  }
}

TEST_F(FileSystemTest, RenameNoReplaceNeverReplacesAnExistingEntry) {
  test::WriteFileBytes(At("new"), "new bytes");
  test::WriteFileBytes(At("taken"), "old bytes");
  EXPECT_NE(RenameNoReplace(At("new"), At("taken")), 0);
  EXPECT_EQ(test::ReadFileBytes(At("taken")), "old bytes");
  // This works only if the refused rename above left the source under its own name.
  EXPECT_EQ(RenameNoReplace(At("new"), At("free")), 0);
  EXPECT_EQ(test::ReadFileBytes(At("free")), "new bytes");
  EXPECT_FALSE(test::FileExists(At("new")));
}

TEST_F(FileSystemTest, RenameNoReplaceDoesNotFollowALinkAtTheName) {
  test::WriteFileBytes(At("new"), "new bytes");
  // The link's target does not exist, so a check that followed the link would take the name bak
  // for free. The link itself must count as an existing entry.
  if (!test::MakeSymbolicLink(At("elsewhere"), At("bak"))) GTEST_SKIP() << "no links here";
  EXPECT_NE(RenameNoReplace(At("new"), At("bak")), 0);
  EXPECT_FALSE(test::FileExists(At("elsewhere")));
}

TEST_F(FileSystemTest, ReplaceFileDurablySwapsTheContentAndKeepsALinkALink) {
  test::WriteFileBytes(At("php.ini"), "old");
  test::WriteFileBytes(At("php.ini.new"), "new");
  EXPECT_EQ(ReplaceFileDurably(At("php.ini.new"), At("php.ini")), 0);
  EXPECT_EQ(test::ReadFileBytes(At("php.ini")), "new");
  EXPECT_FALSE(test::FileExists(At("php.ini.new")));

  test::MakeDir(At("conf"));
  const std::string real = At("conf") + test::Separator() + "php.ini";
  test::WriteFileBytes(real, "old");
  // A plain return, not a skip: the replacement of an ordinary file has already been checked
  // above.
  if (!test::MakeSymbolicLink(real, At("linked.ini"))) return;
  // The link is resolved first, so the temporary file is made in conf beside the real file and the
  // rename lands there. Renaming onto linked.ini itself would put a regular file in place of the
  // link.
  const std::string target = ResolveWriteTarget(At("linked.ini"));
  test::WriteFileBytes(TemporarySiblingPath(target), "new");
  EXPECT_EQ(ReplaceFileDurably(TemporarySiblingPath(target), target), 0);
  EXPECT_EQ(test::ReadFileBytes(real), "new");
  EXPECT_TRUE(IsExistingFile(At("linked.ini"), false));
  // The check above would also hold for a regular file. Resolving to the same target again shows
  // that linked.ini is still a link.
  EXPECT_EQ(ResolveWriteTarget(At("linked.ini")), target);
}

TEST_F(FileSystemTest, ProbeWritableRefusesADirectoryAndAnImmutableFile) {
  test::WriteFileBytes(At("php.ini"), "x");
  test::MakeDir(At("dir.ini"));
  EXPECT_EQ(ProbeWritable(At("php.ini")), 0);
  // A file that does not exist yet counts as writable, so a first write is not refused.
  EXPECT_EQ(ProbeWritable(At("absent.ini")), 0);
  EXPECT_NE(ProbeWritable(At("dir.ini")), 0);
  if (!test::SetImmutable(At("php.ini"), true)) return;
  // The code is kept so that the flag can be lifted before anything is checked.
  const int code = ProbeWritable(At("php.ini"));
  test::SetImmutable(At("php.ini"), false);
  EXPECT_NE(code, 0);
  EXPECT_FALSE(SystemErrorText(code).empty());
}

TEST_F(FileSystemTest, RemoveFileRemovesOnlyWhatIsThere) {
  test::WriteFileBytes(At("f"), "x");
  EXPECT_TRUE(RemoveFile(At("f")));
  // Removing a missing file is reported as false, not raised.
  EXPECT_FALSE(RemoveFile(At("f")));
  EXPECT_FALSE(test::FileExists(At("f")));
}

}  // namespace
}  // namespace velmora
