/*
 * Runs TFileStream against real files in a temporary directory and checks what opening, reading,
 * writing, seeking and CopyBytesFrom return or raise. The failure tests catch a specific exception
 * type, some compare its message too, and some read the file again to see that a refused create
 * left it alone. Conditions the machine may not allow, such as an immutable file or a small disk,
 * are set up through helpers whose result is tested first. Where written bytes are read back, an
 * inner scope destroys the streams before the file is read.
 */
#include "platform/file_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "fault_injection.h"
#include "platform/exceptions.h"
#include "platform/file_system.h"
#include "test_support.h"

namespace velmora {
namespace {

using test::TTempDir;

// The size test comes first because the subtraction is unsigned: with a 3-byte text and a 5-byte
// tail it would wrap to a huge position and compare would throw std::out_of_range.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class FileStreamTest : public testing::Test {
 protected:
  // gtest builds a new fixture object for each test, so names such as php.ini can be reused
  // between tests without clashing.
  TTempDir dir;
  std::string At(const char* name) { return dir.Join(name); }
};

TEST_F(FileStreamTest, OpeningAMissingFileNamesThePathAndTheSystemsReason) {
  const std::string path = At("missing.ini");
  try {
    TFileStream stream(path, OpenForReading);
    FAIL() << "opened a missing file";
  } catch (const EFOpenError& e) {
    // rfind with position 0 can match only at the very start, so this is a starts-with test: 0 on
    // a match, npos otherwise.
    EXPECT_EQ(e.Message().rfind("Unable to open file \"" + path + "\": ", 0), 0u) << e.Message();
    const std::string missingText = SystemErrorText(2 /* file not found on both systems */);
    EXPECT_TRUE(EndsWith(e.Message(), missingText)) << e.Message();
  }
}

TEST_F(FileStreamTest, CreatingWhereADirectoryStandsRaisesCreateError) {
  test::MakeDir(At("php.ini"));
  try {
    TFileStream stream(At("php.ini"), CreateForWriting);
    FAIL() << "created over a directory";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message().rfind("Unable to create file \"" + At("php.ini") + "\": ", 0), 0u);
  }
  // The same directory opened for reading raises the open error instead: the exception type
  // follows the mode asked for.
  EXPECT_THROW(TFileStream(At("php.ini"), OpenForReading), EFOpenError);
}

// A FIFO would make the open wait for a writer, a zero device never end: neither is read.
TEST_F(FileStreamTest, OnlyRegularFilesAreOpenedAndAFifoDoesNotWait) {
  for (const test::TSpecialFile kind :
       {test::TSpecialFile::NullDevice, test::TSpecialFile::ZeroDevice, test::TSpecialFile::Fifo}) {
    const std::string path = At("special");
    if (!test::MakeSpecialFile(path, kind)) continue;
    for (const TOpenMode mode : {OpenForReading, CreateForWriting}) {
      try {
        TFileStream stream(path, mode);
        // ADD_FAILURE records the failure and goes on, so the other mode is still tried and the
        // entry is still removed below.
        ADD_FAILURE() << "opened " << static_cast<int>(kind);
      } catch (const EStreamError& e) {
        EXPECT_TRUE(EndsWith(e.Message(), "\": Not a regular file")) << e.Message();
      }
    }
    RemoveFile(path);
  }
}

TEST_F(FileStreamTest, CreatingOverAnImmutableFileRaisesAndLeavesItWhole) {
  test::WriteFileBytes(At("php.ini"), "keep me");
  if (!test::SetImmutable(At("php.ini"), true)) GTEST_SKIP() << "cannot make a file immutable here";
  EXPECT_THROW(TFileStream(At("php.ini"), CreateForWriting), EFCreateError);
  // Reached even if the create went through, as EXPECT_THROW does not end the test, so the flag is
  // lifted either way.
  test::SetImmutable(At("php.ini"), false);
  EXPECT_EQ(test::ReadFileBytes(At("php.ini")), "keep me");
}

TEST_F(FileStreamTest, CreateForWritingEmptiesAnExistingFile) {
  test::WriteFileBytes(At("f"), "old content");
  {
    TFileStream stream(At("f"), CreateForWriting);
    EXPECT_EQ(stream.StreamSize(), 0);
    // The old content is 11 bytes long: were it merely overwritten from the start, the file would
    // end up as "new content".
    stream.WriteExact("new", 3);
  }
  EXPECT_EQ(test::ReadFileBytes(At("f")), "new");
}

TEST_F(FileStreamTest, CreateNewRefusesAnExistingName) {
  test::WriteFileBytes(At("f"), "old");
  EXPECT_THROW(TFileStream(At("f"), CreateNewForWriting), EFCreateError);
  EXPECT_EQ(test::ReadFileBytes(At("f")), "old");
  TFileStream fresh(At("g"), CreateNewForWriting);
  fresh.WriteExact("abc", 3);
  EXPECT_EQ(fresh.FlushToDisk(), 0);
}

TEST_F(FileStreamTest, SizeSeekAndReadsAtTheEnd) {
  test::WriteFileBytes(At("empty"), "");
  test::WriteFileBytes(At("data"), "0123456789");
  TFileStream empty(At("empty"), OpenForReading);
  EXPECT_EQ(empty.StreamSize(), 0);
  char buffer[16];
  EXPECT_EQ(empty.ReadBytes(buffer, sizeof buffer), 0u);

  TFileStream data(At("data"), OpenForReading);
  // The second argument picks the origin: 0 is the start, 1 the current position, 2 the end.
  EXPECT_EQ(data.SeekTo(4, 0), 4);
  EXPECT_EQ(data.StreamSize(), 10);
  EXPECT_EQ(data.SeekTo(0, 1), 4);  // the size query kept the position
  data.ReadExact(buffer, 6);
  EXPECT_EQ(std::string(buffer, 6), "456789");
  EXPECT_EQ(data.ReadBytes(buffer, 1), 0u);
  EXPECT_EQ(data.LastErrorCode(), 0);  // the end of the data is no error
  // Three bytes before the end of ten is 7. That leaves 3 bytes, so the 4-byte ReadExact below
  // falls one short and must raise.
  EXPECT_EQ(data.SeekTo(-3, 2), 7);
  try {
    data.ReadExact(buffer, 4);
    FAIL() << "short read not reported";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }
}

TEST_F(FileStreamTest, WriteExactReportsAFullDisk) {
  test::MakeDir(At("small"));
  test::TSmallDisk disk(At("small"), 65536);
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small disk here";
  // Declared after the disk and so destroyed before it, which keeps the stream from outliving the
  // disk its file is on.
  TFileStream stream(At("small") + test::Separator() + "f", CreateForWriting);
  // 4464 bytes more than the size asked for the disk, so the write has to run out of room.
  const std::string block(70000, 'x');
  try {
    stream.WriteExact(block.data(), static_cast<std::uint32_t>(block.size()));
    FAIL() << "wrote past the end of the disk";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), "Stream write error");
  }
  // The code is still there after the exception, so a caller can learn the cause that the fixed
  // message leaves out.
  EXPECT_NE(stream.LastErrorCode(), 0);
}

struct CopyCase {
  std::size_t size;
  std::int64_t count;  // 0: whole source from its start
  std::size_t expectedCopied;
};

class CopyBytesFromTest : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyBytesFromTest, CopiesInBlocks) {
  TTempDir dir;
  std::string bytes(GetParam().size, '\0');
  // i * 7 alone repeats every 256 bytes and could hide a block copied twice or out of place; i /
  // 251 shifts the pattern. Byte 0 is 0, while byte 131072 is 522 modulo 256, which is 10.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  test::WriteFileBytes(dir.Join("src"), bytes);
  {
    TFileStream source(dir.Join("src"), OpenForReading);
    TFileStream destination(dir.Join("dst"), CreateForWriting);
    source.SeekTo(0, 2);  // count 0 must start from the beginning regardless
    // A counted copy is expected to yield the first bytes of the source, so the position is moved
    // back from the end for it.
    if (GetParam().count != 0) source.SeekTo(0, 0);
    EXPECT_EQ(destination.CopyBytesFrom(source, GetParam().count),
              static_cast<std::int64_t>(GetParam().expectedCopied));
  }
  EXPECT_EQ(test::ReadFileBytes(dir.Join("dst")), bytes.substr(0, GetParam().expectedCopied));
}

// The sizes cover an empty source, one of exactly 131072 bytes, one with a single byte beyond
// that, and a longer one copied whole and cut off after 1000 bytes.
INSTANTIATE_TEST_SUITE_P(Table, CopyBytesFromTest,
                         testing::Values(CopyCase{0, 0, 0}, CopyCase{5, 0, 5},
                                         CopyCase{131072, 131072, 131072},
                                         CopyCase{131073, 131073, 131073},
                                         CopyCase{300000, 0, 300000},
                                         CopyCase{300000, 1000, 1000}));

TEST(CopyBytesFrom, SourceShorterThanTheCountIsAReadError) {
  TTempDir dir;
  test::WriteFileBytes(dir.Join("src"), "short");
  TFileStream source(dir.Join("src"), OpenForReading);
  TFileStream destination(dir.Join("dst"), CreateForWriting);
  // The source holds 5 bytes and 10 are asked for: the shortfall raises instead of coming back as
  // a smaller count.
  EXPECT_THROW(destination.CopyBytesFrom(source, 10), EReadError);
}

}  // namespace
}  // namespace velmora
