// Loading: reading the file whole, its mark and encoding, and the errors that stop a load.
#include "ini/ini_load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ini/ini_file.h"
#include "platform/exceptions.h"
#include "platform/file_system.h"
#include "test_support.h"

namespace velmora {
namespace {

using namespace std::string_literals;

// A stream over `data` that records what it is asked for, can hide its size, hands out at most
// `chunk` bytes a read, and can fail (as the system reports it) once `failAt` bytes have been read.
class TScriptedStream : public THandleStream {
 public:
  // The overrides below work on data_ alone, so the base gets no real handle. npos as failAt or
  // chunk means no failure and no limit.
  TScriptedStream(std::string data, bool knowsSize, std::size_t failAt = std::string::npos,
                  std::size_t chunk = std::string::npos)
      : THandleStream(-1),
        data_(std::move(data)),
        knowsSize_(knowsSize),
        failAt_(failAt),
        chunk_(chunk) {}

  std::uint32_t ReadBytes(void* buffer, std::uint32_t count) override {
    requests.push_back(count);
    // A failure and the end of the data both return 0; only the error code set here tells them
    // apart.
    if (position_ == failAt_) {
      lastErrorCode_ = 5;
      return 0;
    }
    // Capping at failAt_ makes position_ land exactly on it, so the equality test above fires on
    // the next call. With failAt 3000, requests for 1024 and 2048 bytes get 1024 and 1976. The
    // subtractions are unsigned, so position_ must not pass failAt_ or the end of data_.
    const std::size_t n = std::min(
        {data_.size() - position_, failAt_ - position_, static_cast<std::size_t>(count), chunk_});
    std::copy_n(data_.data() + position_, n, static_cast<char*>(buffer));
    position_ += n;
    return static_cast<std::uint32_t>(n);
  }
  std::uint32_t WriteBytes(const void*, std::uint32_t) override { return 0; }
  std::int64_t SeekTo(std::int64_t offset, int origin) override {
    // A stream that hides its size refuses every seek and stays where it is.
    if (!knowsSize_) return -1;
    const std::size_t base = origin == 0 ? 0 : origin == 1 ? position_ : data_.size();
    position_ = static_cast<std::size_t>(static_cast<std::int64_t>(base) + offset);
    return static_cast<std::int64_t>(position_);
  }

  std::vector<std::uint32_t> requests;

 private:
  std::string data_;
  bool knowsSize_;
  std::size_t failAt_;
  std::size_t chunk_;
  std::size_t position_ = 0;
};

std::string Pattern(std::size_t size) {
  std::string data(size, '\0');
  // i * 7 alone would repeat every 256 bytes; i / 251 shifts it, so that a dropped or doubled
  // block shows. Byte 0 is 0, while byte 1024 is 7168 + 4, which wraps to 4.
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 7 + i / 251);
  return data;
}

TEST(ReadWholeStream, ReadsEveryByteWhateverTheSize) {
  for (const bool knowsSize : {true, false}) {
    // The sizes sit on and beside 1024 and 3072, the totals after one and two requests of the
    // growing sequence 1024, 2048.
    for (const std::size_t size : {0u, 1u, 1023u, 1024u, 1025u, 3072u, 3073u, 200000u}) {
      TScriptedStream stream(Pattern(size), knowsSize);
      EXPECT_EQ(ReadWholeStream(stream, "x.ini").View(), Pattern(size)) << size << " " << knowsSize;
    }
  }
}

TEST(ReadWholeStream, AShortReadIsNoEndOfFile) {
  // Each read gives at most 700 of the 5000 bytes, so at least eight are needed; taking the first
  // short one for the end would cut the text.
  TScriptedStream stream(Pattern(5000), true, std::string::npos, 700);
  EXPECT_EQ(ReadWholeStream(stream, "x.ini").View(), Pattern(5000));
}

TEST(ReadWholeStream, AsksFor1024BytesThenTwiceAsMany) {
  TScriptedStream stream(Pattern(20000), false);
  ReadWholeStream(stream, "x.ini");
  // The first four requests take 15360 of the 20000 bytes, so a fifth must follow; its size is
  // left open. The check also guards the iterator range below.
  ASSERT_GE(stream.requests.size(), 5u);
  EXPECT_EQ(std::vector<std::uint32_t>(stream.requests.begin(), stream.requests.begin() + 4),
            (std::vector<std::uint32_t>{1024, 2048, 4096, 8192}));
}

TEST(ReadWholeStream, AFailedReadPartWayIsAnErrorNamingTheFile) {
  // At 3000 the failure follows a read that came back short; at 1024 it follows a full one.
  for (const std::size_t failAt : {3000u, 1024u}) {
    for (const bool knowsSize : {true, false}) {
      TScriptedStream stream(Pattern(10000), knowsSize, failAt);
      try {
        ReadWholeStream(stream, "C:\\php\\php.ini");
        ADD_FAILURE() << "no error";
      } catch (const EReadError& e) {
        // The system text must be the one for the code ReadBytes stored, so ReadWholeStream has to
        // carry the stream's error code into the message.
        EXPECT_EQ(e.Message(), "Unable to read file \"C:\\php\\php.ini\": " + SystemErrorText(5));
      }
    }
  }
}

class LoadTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& bytes) {
    test::WriteFileBytes(path_, bytes);
    return path_;
  }
  // dir_ has to stay declared ahead of path_, whose initialiser uses it.
  test::TTempDir dir_;
  const std::string path_ = dir_.Join("php.ini");
};

TEST_F(LoadTest, RemembersTheMarkAndEncoding) {
  struct Case {
    std::string bytes;
    const TEncoding* encoding;
    bool withBom;
  };
  const Case cases[] = {
      {"[a]\n", TEncoding::Ansi(), false},
      {"", TEncoding::Ansi(), false},
      {"\xEF\xBB", TEncoding::Ansi(), false},
      {"\xEF\xBB\xBF", TEncoding::Utf8(), true},
      {"\xEF\xBB\xBF[a]\n", TEncoding::Utf8(), true},
      {"\xFF\xFE[\0a\0]\0"s, TEncoding::Utf16Le(), true},
      {"\xFE\xFF\0[\0a\0]"s, TEncoding::Utf16Be(), true},
  };
  for (const Case& c : cases) {
    const TIniFile document(Write(c.bytes));
    EXPECT_EQ(document.TextEncoding(), c.encoding) << testing::PrintToString(c.bytes);
    EXPECT_EQ(document.WithBom(), c.withBom) << testing::PrintToString(c.bytes);
  }
  // The mark is no part of the first line.
  const TIniFile document(Write("\xEF\xBB\xBF[a]\n"));
  ASSERT_EQ(document.Sections().size(), 1u);
  EXPECT_EQ(document.Sections()[0].SectionName, "a");
}

TEST_F(LoadTest, AMissingFileOrADirectoryGivesAnEmptyDocumentWithoutEncoding) {
  for (const std::string& path : {dir_.Join("none.ini"), dir_.Path()}) {
    const TIniFile document(path);
    EXPECT_TRUE(document.Sections().empty());
    // The null encoding tells these two apart from an existing empty file, which the test above
    // expects to load as Ansi.
    EXPECT_EQ(document.TextEncoding(), nullptr);
    EXPECT_FALSE(document.WithBom());
  }
}

TEST_F(LoadTest, TextThatCannotPassUnchangedStopsTheLoadAndNothingIsWritten) {
  const std::string lossy[] = {
      "\xFF\xFE"
      "a\0\x3D\xD8"s,
      "\xFE\xFF\0a\0"s};
  // The first text ends in a high surrogate without its partner; the second has three bytes after
  // the mark, so its last unit is cut in half.
  for (const std::string& bytes : lossy) {
    Write(bytes);
    try {
      TIniFile document(path_);
      ADD_FAILURE() << "loaded " << testing::PrintToString(bytes);
    } catch (const EReadError& e) {
      EXPECT_TRUE(e.Message().starts_with("Unable to read file \"" + path_ + "\": "))
          << e.Message();
      // The message has to go on past the fixed prefix, that is, give a reason.
      EXPECT_GT(e.Message().size(), ("Unable to read file \"" + path_ + "\": ").size());
    }
    EXPECT_EQ(test::ReadFileBytes(path_), bytes);
    EXPECT_EQ(test::ListDirectory(dir_.Path()), std::vector<std::string>{"php.ini"});
    // The same bytes in memory are refused the same way.
    EXPECT_THROW(TMemoryIniFile document(bytes), EReadError);
  }
}

}  // namespace
}  // namespace velmora
