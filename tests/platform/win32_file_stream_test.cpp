// File streams against other openers of the same file, and positions past 4 GiB (run under wine
// in the Windows build).
#include <gtest/gtest.h>

#include <string>

#include "platform/exceptions.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/win32/windows_support.h"
#include "test_support.h"

namespace velmora {
namespace {

using test::TTempDir;

// Plays the other program: the returned handle is invalid if Windows refuses the open, and
// otherwise holds the file for as long as it lives. Windows checks both ways, the new access
// against the sharing of handles already open and the new sharing against their access.
win32::TScopedHandle OpenAsAnother(const std::string& path, DWORD access, DWORD sharing) {
  return win32::TScopedHandle(CreateFileW(win32::WidenPath(path).c_str(), access, sharing, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

TEST(Win32FileStream, AFileHeldWithoutSharingCannotBeOpenedAndTheMessageSaysWhy) {
  TTempDir dir;
  const std::string path = dir.Join("php.ini");
  test::WriteFileBytes(path, "x");
  const win32::TScopedHandle holder = OpenAsAnother(path, GENERIC_READ, 0);
  ASSERT_TRUE(holder.Valid());
  try {
    TFileStream stream(path, OpenForReading);
    FAIL() << "opened a file held without sharing";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(),
              "Unable to open file \"" + path + "\": " + SystemErrorText(ERROR_SHARING_VIOLATION));
  }
  try {
    // Creating meets the same refusal, but raises its own exception class with its own wording.
    TFileStream stream(path, CreateForWriting);
    FAIL() << "created over a file held without sharing";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Unable to create file \"" + path +
                               "\": " + SystemErrorText(ERROR_SHARING_VIOLATION));
  }
  EXPECT_EQ(test::ReadFileBytes(path), "");  // the holder shares nothing, not even with the test
}

// Who else may open a file while one of our streams has it, and whom our stream admits.
struct SharingCase {
  const char* name;
  TOpenMode ours;
  bool oursFirst;  // our stream opens first, the other opener second; else the other way round
  DWORD otherAccess;
  DWORD otherSharing;
  bool bothOpen;
};

class Win32SharingTest : public testing::TestWithParam<SharingCase> {};

// Opens both sides in the row's order and records whether they were open together. A refusal shows
// as an invalid handle when the other side comes second and as an exception when our stream does.
TEST_P(Win32SharingTest, FollowsTheOpenModesSharing) {
  TTempDir dir;
  const std::string path = dir.Join("php.ini");
  test::WriteFileBytes(path, "content");
  const SharingCase& c = GetParam();
  win32::TScopedHandle other;
  bool bothOpen = false;
  try {
    if (c.oursFirst) {
      TFileStream stream(path, c.ours);
      // Must run before stream goes out of scope, which would release the file.
      other = OpenAsAnother(path, c.otherAccess, c.otherSharing);
      bothOpen = other.Valid();
    } else {
      other = OpenAsAnother(path, c.otherAccess, c.otherSharing);
      // Without this, a row expecting both to open would pass with only our stream open.
      ASSERT_TRUE(other.Valid());
      TFileStream stream(path, c.ours);
      bothOpen = true;
    }
  } catch (const EStreamError&) {
    bothOpen = false;
  }
  EXPECT_EQ(bothOpen, c.bothOpen);
}

// With full sharing the other opener objects to nothing, so the result depends on our stream's own
// sharing. The row that shares only reading shows instead that OpenForReading asks for no write
// access.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

INSTANTIATE_TEST_SUITE_P(
    Table, Win32SharingTest,
    testing::Values(SharingCase{"reading_admits_a_reader", OpenForReading, true, GENERIC_READ,
                                kShareAll, true},
                    SharingCase{"reading_refuses_a_writer", OpenForReading, true, GENERIC_WRITE,
                                kShareAll, false},
                    SharingCase{"reading_fails_beside_a_writer", OpenForReading, false,
                                GENERIC_WRITE, kShareAll, false},
                    SharingCase{"reading_opens_beside_a_sharing_reader", OpenForReading, false,
                                GENERIC_READ, FILE_SHARE_READ, true},
                    SharingCase{"writing_refuses_a_reader", CreateForWriting, true, GENERIC_READ,
                                kShareAll, false},
                    SharingCase{"writing_fails_beside_a_reader", CreateForWriting, false,
                                GENERIC_READ, kShareAll, false}),
    [](const testing::TestParamInfo<SharingCase>& info) { return std::string(info.param.name); });

// Origins are 0 for the start, 1 for the current position and 2 for the end. Five GiB is
// 0x140000000, so dropping the high 32 bits would turn the first result into 1 GiB + 7. The second
// seek steps back 8 from there, to 5 GiB - 1. Seeking past the end does not lengthen the file, so
// its end is still 0.
TEST(Win32FileStream, PositionsPast4GiBKeepTheirHighPart) {
  TTempDir dir;
  TFileStream stream(dir.Join("sparse"), CreateForWriting);
  constexpr std::int64_t kFiveGiB = 5LL << 30;
  EXPECT_EQ(stream.SeekTo(kFiveGiB + 7, 0), kFiveGiB + 7);
  EXPECT_EQ(stream.SeekTo(-8, 1), kFiveGiB - 1);
  EXPECT_EQ(stream.SeekTo(0, 2), 0);  // nothing was written
  // A target before the start is refused with -1 instead of an exception.
  EXPECT_EQ(stream.SeekTo(-1, 0), -1);
  EXPECT_EQ(stream.SeekTo(0, 1), 0);  // a failed seek leaves the position
}

TEST(Win32FileStream, CreateNewNamesTheFileThatIsInTheWay) {
  TTempDir dir;
  const std::string path = dir.Join("php.ini.velmora-new");
  test::WriteFileBytes(path, "left over");
  try {
    TFileStream stream(path, CreateNewForWriting);
    FAIL() << "created over an existing file";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(),
              "Unable to create file \"" + path + "\": " + SystemErrorText(ERROR_FILE_EXISTS));
  }
  // The refused create must not have emptied the file.
  EXPECT_EQ(test::ReadFileBytes(path), "left over");
}

}  // namespace
}  // namespace velmora
