// Windows path forms on the real file system (run under wine in the Windows build): trailing
// delimiters, drives, UNC and extended-length prefixes, and names outside ASCII.
#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"
#include "platform/exceptions.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/win32/windows_support.h"
#include "test_support.h"

namespace velmora {
namespace {

using test::TTempDir;

// A drive letter that names no drive here, as "Q:".
std::string MissingDrive() {
  const DWORD drives = GetLogicalDrives();
  for (int letter = 'Z'; letter >= 'D'; --letter) {
    if ((drives & (1u << (letter - 'A'))) == 0)
      return std::string(1, static_cast<char>(letter)) + ":";
  }
  return {};
}

class Win32FileSystemTest : public testing::Test {
 protected:
  TTempDir dir;
  std::string At(const std::string& name) { return dir.Join(name); }
};

TEST_F(Win32FileSystemTest, DirectoryQueriesTakeEitherSlashAndATrailingOne) {
  test::MakeDir(At("cert"));
  test::WriteFileBytes(At("php.ini"), "x");
  const std::string forward = dir.Path() + "/cert";
  EXPECT_TRUE(IsExistingDirectory(forward));
  EXPECT_TRUE(IsExistingDirectory(forward + "/"));
  EXPECT_TRUE(IsExistingDirectory(At("cert") + "\\"));
  EXPECT_TRUE(IsExistingFile(dir.Path() + "/php.ini"));
  EXPECT_FALSE(IsExistingFile(At("php.ini") + "\\"));  // a file named as a directory
  EXPECT_FALSE(IsExistingDirectory(At("php.ini") + "\\"));
}

TEST_F(Win32FileSystemTest, AMissingDriveMakesNothingAndAnswersFalse) {
  const std::string drive = MissingDrive();
  if (drive.empty()) GTEST_SKIP() << "every drive letter is taken";
  EXPECT_FALSE(IsExistingDirectory(drive + "\\"));
  EXPECT_FALSE(IsExistingFile(drive + "\\php.ini"));
  EXPECT_FALSE(CreateDirectoryTree(drive + "\\php\\cert\\"));
  EXPECT_FALSE(CreateDirectoryTree(drive + "php\\cert"));  // relative to that drive
  EXPECT_FALSE(IsExistingDirectory(drive + "\\php"));
}

TEST_F(Win32FileSystemTest, EveryFixedDrivesRootIsAnExistingDirectory) {
  // Wine marks the root of the drive mapped to "/" as a reparse point with no reparse data.
  const DWORD drives = GetLogicalDrives();
  int checked = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if ((drives & (1u << (letter - 'A'))) == 0) continue;
    const std::string root = std::string(1, letter) + ":\\";
    if (GetDriveTypeA(root.c_str()) != DRIVE_FIXED) continue;
    EXPECT_TRUE(IsExistingDirectory(root)) << root;
    EXPECT_FALSE(IsExistingFile(root)) << root;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST_F(Win32FileSystemTest, ATreeIsMadeBehindADriveLetterAndAnExtendedLengthPrefix) {
  ASSERT_EQ(dir.Path().substr(1, 2), ":\\") << "the temporary folder lies on a lettered drive";
  EXPECT_TRUE(CreateDirectoryTree(dir.Path() + "/php/cert/"));
  EXPECT_TRUE(test::DirectoryExists(At("php\\cert")));
  // \\?\C:\... reads as a UNC prefix "\\?\C:", which is not checked as a drive: the levels below
  // it are made as usual.
  const std::string extended = "\\\\?\\" + dir.Path() + "\\long\\way\\";
  EXPECT_TRUE(CreateDirectoryTree(extended));
  EXPECT_TRUE(test::DirectoryExists(At("long\\way")));
  EXPECT_TRUE(IsExistingDirectory(extended));
}

TEST_F(Win32FileSystemTest, AnUnreachableUncShareAnswersFalse) {
  for (const std::string& share : {std::string("\\\\velmora-no-such-host\\share"),
                                   std::string("//velmora-no-such-host/share")}) {
    EXPECT_FALSE(IsExistingDirectory(share + "\\")) << share;
    EXPECT_FALSE(IsExistingFile(share + "\\php.ini")) << share;
    EXPECT_FALSE(CreateDirectoryTree(share + "\\php\\cert\\")) << share;
  }
}

TEST_F(Win32FileSystemTest, NonAsciiNamesReachTheFileSystemAsTheirCharacters) {
  ASSERT_EQ(AnsiCodePage(), kCodePageUtf8);
  const std::string omega = "\xCE\xA9mega \xC3\xA9\xE6\x96\x87";  // "Ωmega é文"
  const std::string nested = At(omega) + "\\cert\\";
  EXPECT_TRUE(CreateDirectoryTree(nested));
  EXPECT_TRUE(IsExistingDirectory(nested));
  {
    TFileStream stream(At(omega) + "\\php.ini", CreateForWriting);
    stream.WriteExact("x", 1);
  }
  EXPECT_TRUE(IsExistingFile(At(omega) + "\\php.ini"));

  // The name on disk, read back in UTF-16: the characters themselves, not their UTF-8 bytes
  // taken one by one as another code page's letters.
  WIN32_FIND_DATAW found;
  const std::wstring wide = win32::WidenPath(At(omega));
  win32::TScopedFindHandle search(FindFirstFileW(wide.c_str(), &found));
  ASSERT_TRUE(search.Valid());
  EXPECT_EQ(std::wstring(found.cFileName), L"\u03A9mega \u00E9\u6587");
}

TEST_F(Win32FileSystemTest, ProbeWritableReportsAFileHeldOpenByAnother) {
  const std::string path = At("php.ini");
  test::WriteFileBytes(path, "x");
  {
    TFileStream reader(path, OpenForReading);
    EXPECT_EQ(ProbeWritable(path), ERROR_SHARING_VIOLATION);
  }
  EXPECT_EQ(ProbeWritable(path), 0);
  EXPECT_EQ(ProbeWritable(At("missing\\php.ini")), 0);
}

// A reader of ours lets others delete and rename the file, so a replace goes through it; a program
// that holds the file without that sharing keeps it from being replaced, and the source is kept.
TEST_F(Win32FileSystemTest, ReplaceFileDurablyGoesThroughAReaderButNotAHolderThatSharesNoDeleting) {
  test::WriteFileBytes(At("php.ini"), "old");
  test::WriteFileBytes(At("php.ini.new"), "new");
  {
    win32::TScopedHandle holder(CreateFileW(win32::WidenPath(At("php.ini")).c_str(), GENERIC_READ,
                                            FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder.Valid());
    EXPECT_NE(ReplaceFileDurably(At("php.ini.new"), At("php.ini")), 0);
  }
  EXPECT_EQ(test::ReadFileBytes(At("php.ini")), "old");
  EXPECT_EQ(test::ReadFileBytes(At("php.ini.new")), "new");
  {
    TFileStream reader(At("php.ini"), OpenForReading);
    EXPECT_EQ(ReplaceFileDurably(At("php.ini.new"), At("php.ini")), 0);
  }
  EXPECT_EQ(test::ReadFileBytes(At("php.ini")), "new");
}

// Device names and pipes answer the attribute query like files; only files on a disk count, and
// only those are opened as streams.
TEST_F(Win32FileSystemTest, ADeviceOrAPipeIsNoRegularFileAndIsNotOpened) {
  test::WriteFileBytes(At("php.ini"), "x");
  EXPECT_TRUE(IsExistingRegularFile(At("php.ini")));
  const std::string pipeName = "\\\\.\\pipe\\velmora-test-" + std::to_string(GetCurrentProcessId());
  win32::TScopedHandle pipe(CreateNamedPipeW(win32::WidenPath(pipeName).c_str(), PIPE_ACCESS_DUPLEX,
                                             PIPE_TYPE_BYTE, PIPE_UNLIMITED_INSTANCES, 0, 0, 0,
                                             nullptr));
  ASSERT_TRUE(pipe.Valid());
  for (const std::string& path : {std::string("\\\\.\\NUL"), At("NUL"), At("CON"), pipeName}) {
    EXPECT_FALSE(IsExistingRegularFile(path)) << path;
    EXPECT_THROW(TFileStream(path, OpenForReading), EFOpenError) << path;
  }
  try {
    TFileStream stream(At("NUL"), OpenForReading);
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Unable to open file \"" + At("NUL") + "\": Not a regular file");
  }
}

TEST(Win32SystemErrorText, IsTheSystemsTextWithoutTheLineEnd) {
  const std::string text = SystemErrorText(ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  EXPECT_NE(text.back(), '\r');
  EXPECT_NE(SystemErrorText(ERROR_SHARING_VIOLATION), text);
  EXPECT_EQ(SystemErrorText(0x2FFFFFFF), "");  // no such message
}

}  // namespace
}  // namespace velmora
