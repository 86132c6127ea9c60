#include "app/backup_copy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_injection.h"
#include "platform/file_system.h"
#include "test_support.h"

namespace velmora {
namespace {

using test::TempDir;
using Names = std::vector<std::string>;

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31) ^ (i >> 9));
  return bytes;
}

TEST(CopyFileContents, CopiesEveryByteOfFilesAroundTheBlockSize) {
  for (std::size_t size : {0u, 1u, 131072u, 131073u, 400000u}) {
    TempDir dir;
    const std::string bytes = Pattern(size);
    test::WriteFileBytes(dir.Join("php.ini"), bytes);
    EXPECT_TRUE(CopyFileContents(dir.Join("php.ini"), dir.Join("php.ini.bak"))) << size;
    EXPECT_EQ(test::ReadFileBytes(dir.Join("php.ini.bak")), bytes) << size;
    EXPECT_EQ(test::ListDirectory(dir.Path()), (Names{"php.ini", "php.ini.bak"})) << size;
  }
}

TEST(CopyFileContents, MissingSourceGivesFalseAndNoFile) {
  TempDir dir;
  EXPECT_FALSE(CopyFileContents(dir.Join("php.ini"), dir.Join("php.ini.bak")));
  EXPECT_EQ(test::ListDirectory(dir.Path()), Names{});
}

TEST(CopyFileContents, ExistingDestinationIsNeverReplaced) {
  TempDir dir;
  test::WriteFileBytes(dir.Join("php.ini"), "new");
  test::WriteFileBytes(dir.Join("php.ini.bak"), "first backup");
  test::MakeDir(dir.Join("dir.bak"));
  EXPECT_FALSE(CopyFileContents(dir.Join("php.ini"), dir.Join("php.ini.bak")));
  EXPECT_FALSE(CopyFileContents(dir.Join("php.ini"), dir.Join("dir.bak")));
  EXPECT_EQ(test::ReadFileBytes(dir.Join("php.ini.bak")), "first backup");
  EXPECT_EQ(test::ListDirectory(dir.Join("dir.bak")), Names{});
  EXPECT_EQ(test::ListDirectory(dir.Path()), (Names{"dir.bak", "php.ini", "php.ini.bak"}));
}

TEST(CopyFileContents, LinkAtTheDestinationIsNotFollowed) {
  TempDir dir;
  test::WriteFileBytes(dir.Join("php.ini"), "settings");
  if (!test::MakeSymbolicLink(dir.Join("victim"), dir.Join("php.ini.bak"))) {
    GTEST_SKIP() << "no links here";
  }
  EXPECT_FALSE(CopyFileContents(dir.Join("php.ini"), dir.Join("php.ini.bak")));
  EXPECT_FALSE(test::FileExists(dir.Join("victim")));
}

TEST(CopyFileContents, LeftoverOfAnInterruptedCopyIsClearedAway) {
  TempDir dir;
  test::WriteFileBytes(dir.Join("php.ini"), "settings");
  test::WriteFileBytes(TemporarySiblingPath(dir.Join("php.ini.bak")), "half a cop");
  EXPECT_TRUE(CopyFileContents(dir.Join("php.ini"), dir.Join("php.ini.bak")));
  EXPECT_EQ(test::ReadFileBytes(dir.Join("php.ini.bak")), "settings");
  EXPECT_EQ(test::ListDirectory(dir.Path()), (Names{"php.ini", "php.ini.bak"}));
}

TEST(CopyFileContents, FullDiskLeavesNoPartialBackup) {
  TempDir dir;
  test::MakeDir(dir.Join("small"));
  test::SmallDisk disk(dir.Join("small"), 65536);
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small disk here";
  const std::string source = dir.Join("php.ini");  // outside the small disk
  test::WriteFileBytes(source, Pattern(200000));
  const std::string backup = dir.Join("small") + test::Separator() + "php.ini.bak";
  EXPECT_FALSE(CopyFileContents(source, backup));
  EXPECT_EQ(test::ListDirectory(dir.Join("small")), Names{});
}

}  // namespace
}  // namespace velmora
