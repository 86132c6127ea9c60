/*
 * Runs CopyFileContents on real files in temporary directories and checks the directory listing as
 * well as the result, so a stray file fails a test just as wrong bytes do. Copies that must fail
 * go through FailureOf, whose template argument fixes the exception type and whose returned
 * message can be compared with CreateError's prefix. Cases that need a symbolic link or a small
 * mounted disk skip themselves where none can be made.
 */
#include "app/backup_copy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_injection.h"
#include "platform/exceptions.h"
#include "platform/file_system.h"
#include "test_support.h"

namespace velmora {
namespace {

using test::TTempDir;
using Names = std::vector<std::string>;

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  // The low byte of i * 31 repeats every 256 bytes; i >> 9 changes it from one 512-byte stretch to
  // the next, so byte 0 is 0 but byte 512 is 1.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31) ^ (i >> 9));
  return bytes;
}

TEST(CopyFileContents, CopiesEveryByteOfFilesAroundTheBlockSize) {
  // Covers the empty file, 131072 bytes exactly, one byte more, and 400000, which is three times
  // 131072 plus 6784.
  for (std::size_t size : {0u, 1u, 131072u, 131073u, 400000u}) {
    TTempDir dir;
    const std::string bytes = Pattern(size);
    test::WriteFileBytes(dir.Join("php.ini"), bytes);
    CopyFileContents(dir.Join("php.ini"), dir.Join("php.ini.bak"));
    EXPECT_EQ(test::ReadFileBytes(dir.Join("php.ini.bak")), bytes) << size;
    EXPECT_EQ(test::ListDirectory(dir.Path()), (Names{"php.ini", "php.ini.bak"})) << size;
  }
}

// Runs the copy, which must fail with `Error`; returns the message.
template <typename Error>
std::string FailureOf(const std::string& source, const std::string& destination) {
  try {
    CopyFileContents(source, destination);
    // Records the failure without stopping the test: the caller goes on with an empty message. An
    // exception of another type is not caught here and fails the test by itself.
    ADD_FAILURE() << "copied";
  } catch (const Error& e) {
    return e.Message();
  }
  return {};
}

std::string CreateError(const std::string& destination) {
  return "Unable to create file \"" + destination + "\": ";
}

TEST(CopyFileContents, MissingSourceRaisesTheOpenErrorAndMakesNoFile) {
  TTempDir dir;
  const std::string message = FailureOf<EFOpenError>(dir.Join("php.ini"), dir.Join("php.ini.bak"));
  EXPECT_EQ(message, "Unable to open file \"" + dir.Join("php.ini") + "\": " + SystemErrorText(2));
  EXPECT_EQ(test::ListDirectory(dir.Path()), Names{});
}

TEST(CopyFileContents, ExistingDestinationIsNeverReplacedAndNamedInTheError) {
  TTempDir dir;
  test::WriteFileBytes(dir.Join("php.ini"), "new");
  test::WriteFileBytes(dir.Join("php.ini.bak"), "first backup");
  test::MakeDir(dir.Join("dir.bak"));
  for (const char* name : {"php.ini.bak", "dir.bak"}) {
    const std::string message = FailureOf<EFCreateError>(dir.Join("php.ini"), dir.Join(name));
    // Only the prefix is fixed, as the system's reason may differ between a file and a directory;
    // the size check then demands some reason after it.
    EXPECT_TRUE(message.starts_with(CreateError(dir.Join(name)))) << message;
    EXPECT_GT(message.size(), CreateError(dir.Join(name)).size()) << "no reason given";
  }
  EXPECT_EQ(test::ReadFileBytes(dir.Join("php.ini.bak")), "first backup");
  EXPECT_EQ(test::ListDirectory(dir.Join("dir.bak")), Names{});
  EXPECT_EQ(test::ListDirectory(dir.Path()), (Names{"dir.bak", "php.ini", "php.ini.bak"}));
}

TEST(CopyFileContents, LinkAtTheDestinationIsNotFollowed) {
  TTempDir dir;
  test::WriteFileBytes(dir.Join("php.ini"), "settings");
  // The link dangles, since "victim" is never made: a create that followed it would bring that
  // file into being.
  if (!test::MakeSymbolicLink(dir.Join("victim"), dir.Join("php.ini.bak"))) {
    GTEST_SKIP() << "no links here";
  }
  FailureOf<EFCreateError>(dir.Join("php.ini"), dir.Join("php.ini.bak"));
  EXPECT_FALSE(test::FileExists(dir.Join("victim")));
  EXPECT_EQ(test::ListDirectory(dir.Path()), (Names{"php.ini", "php.ini.bak"}));
}

TEST(CopyFileContents, LeftoverOfAnInterruptedCopyIsClearedAway) {
  TTempDir dir;
  test::WriteFileBytes(dir.Join("php.ini"), "settings");
  // Two bytes longer than "settings", so writing over it without truncating would leave
  // "settingsop".
  test::WriteFileBytes(TemporarySiblingPath(dir.Join("php.ini.bak")), "half a cop");
  CopyFileContents(dir.Join("php.ini"), dir.Join("php.ini.bak"));
  EXPECT_EQ(test::ReadFileBytes(dir.Join("php.ini.bak")), "settings");
  EXPECT_EQ(test::ListDirectory(dir.Path()), (Names{"php.ini", "php.ini.bak"}));
}

TEST(CopyFileContents, FullDiskLeavesNoPartialBackupAndSaysWhy) {
  TTempDir dir;
  test::MakeDir(dir.Join("small"));
  // Holds 65536 bytes against a source of 200000, so the copy must run out of space. Declared
  // after dir, it is destroyed before it.
  test::TSmallDisk disk(dir.Join("small"), 65536);
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small disk here";
  const std::string source = dir.Join("php.ini");  // outside the small disk
  test::WriteFileBytes(source, Pattern(200000));
  const std::string backup = dir.Join("small") + test::Separator() + "php.ini.bak";
  constexpr int kNoSpace = 28;  // ENOSPC
  EXPECT_EQ(FailureOf<EFCreateError>(source, backup),
            CreateError(backup) + SystemErrorText(kNoSpace));
  EXPECT_EQ(test::ListDirectory(dir.Join("small")), Names{});
}

}  // namespace
}  // namespace velmora
