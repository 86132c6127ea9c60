/*
 * Drives TTextOutput against an in-memory sink to pin down when buffered bytes leave, how they are
 * cut into pieces, and what a failed write does. Text collects until a line ends, the buffer fills
 * or Flush is called. A refused or short write leaves a pending error outside the output object,
 * which CheckIo later raises and clears.
 */
#include "platform/text_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/exceptions.h"

namespace velmora {
namespace {

// Records every write; can refuse them or take fewer bytes than offered.
class FakeSink : public TTextSink {
 public:
  std::vector<std::string> writes;
  bool fail = false;
  bool console = false;
  std::uint32_t limit = 0;  // 0: take everything

  std::uint32_t Write(const char* data, std::uint32_t count) override {
    // A refused write is not recorded, so writes holds only bytes the sink accepted.
    if (fail) return 0;
    const std::uint32_t taken = (limit != 0 && count > limit) ? limit : count;
    writes.emplace_back(data, taken);
    return taken;
  }
  bool IsConsole() override { return console; }

  std::string All() const {
    std::string all;
    for (const std::string& w : writes) all += w;
    return all;
  }
};

class TextOutputTest : public testing::Test {
 protected:
  // The pending error is shared by all outputs and makes them drop text, so one left behind by a
  // test would spoil the next.
  void TearDown() override { SetPendingIoError(0); }
  FakeSink sink;
};

TEST_F(TextOutputTest, LineGoesOutInOneWriteWithCrLfAtLineEnd) {
  TTextOutput out(sink, 0, true);
  out.WriteText("Cert Path:     ");
  out.WriteConverted("C:\\php\\cert\\cert.pem");
  EXPECT_TRUE(sink.writes.empty());  // nothing leaves before the line end
  out.EndLine();
  ASSERT_EQ(sink.writes.size(), 1u);
  EXPECT_EQ(sink.writes[0], "Cert Path:     C:\\php\\cert\\cert.pem\r\n");
  EXPECT_NO_THROW(CheckIo());
}

TEST_F(TextOutputTest, EmptyLineIsCrLfAlone) {
  TTextOutput out(sink, 0, true);
  out.EndLine();
  EXPECT_EQ(sink.All(), "\r\n");
}

TEST_F(TextOutputTest, LongLineGoesOutIn256BytePiecesEndingWithOneCrLf) {
  TTextOutput out(sink, 0, true);
  const std::string label = "INI File:      ";
  const std::string path(300, 'p');
  out.WriteText(label);
  out.WriteConverted(path);
  out.EndLine();
  // 15 label bytes, 300 path bytes and CR LF make 317, which go out as 256 and 61.
  ASSERT_EQ(sink.writes.size(), 2u);
  EXPECT_EQ(sink.writes[0].size(), 256u);
  EXPECT_EQ(sink.All(), label + path + "\r\n");
  EXPECT_EQ(sink.All().find("\r\n"), label.size() + path.size());
}

// The line end counts toward the 256-byte piece: 254 + 2 fills it exactly, while 255 + 2 = 257
// leaves one byte for a second write.
TEST_F(TextOutputTest, LineOf254BytesFitsOneWriteWith255NeedsTwo) {
  for (std::size_t length : {254u, 255u}) {
    FakeSink local;
    TTextOutput out(local, 0, true);
    out.WriteConverted(std::string(length, 'x'));
    out.EndLine();
    EXPECT_EQ(local.writes.size(), length == 254 ? 1u : 2u) << length;
    EXPECT_EQ(local.All(), std::string(length, 'x') + "\r\n");
  }
}

TEST_F(TextOutputTest, WithoutFlushAtLineEndBytesWaitForFlush) {
  TTextOutput out(sink, 0, false);
  out.WriteText("abc");
  out.EndLine();
  EXPECT_TRUE(sink.writes.empty());
  out.Flush();
  EXPECT_EQ(sink.All(), "abc\r\n");
}

TEST_F(TextOutputTest, FailedWriteRaisesDiskFullOnceAndDropsTheBytes) {
  sink.fail = true;
  TTextOutput out(sink, 0, true);
  out.WriteText("Velmora v1.0");
  out.EndLine();
  try {
    // EndLine did not throw; the failure stays pending until CheckIo turns it into an exception.
    CheckIo();
    FAIL() << "no error raised";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Message(), "Disk Full");
    EXPECT_EQ(e.IoErrorCode(), 101);
    EXPECT_STREQ(e.ClassName(), "EInOutError");
  }
  EXPECT_NO_THROW(CheckIo());  // cleared by the check that raised it
  sink.fail = false;
  out.WriteText("next");
  out.EndLine();
  EXPECT_EQ(sink.All(), "next\r\n");  // the failed line was not kept for a retry
}

TEST_F(TextOutputTest, WritesAreIgnoredWhileAnErrorIsPending) {
  TTextOutput out(sink, 0, true);
  SetPendingIoError(101);
  out.WriteText("lost");
  out.EndLine();
  EXPECT_TRUE(sink.writes.empty());
  EXPECT_THROW(CheckIo(), EInOutError);
}

TEST_F(TextOutputTest, ShortWriteToAFileOrPipeIsAnError) {
  // Three of the eight bytes offered are taken. Sending the rest in further writes would end
  // without an error, so the first short count must already be treated as a failure.
  sink.limit = 3;
  TTextOutput out(sink, 0, true);
  out.WriteText("abcdef");
  out.EndLine();
  EXPECT_THROW(CheckIo(), EInOutError);
}

TEST_F(TextOutputTest, ShortCountFromAUtf8ConsoleIsNotAnError) {
  // A console in a character-counting code page may report fewer bytes than it took.
  if (ConsoleOutputCodePage() != 65001) GTEST_SKIP() << "no UTF-8 console here";
  // The same three-of-eight count as in the test above, but here the sink says it is a console.
  sink.limit = 3;
  sink.console = true;
  TTextOutput out(sink, 0, true);
  out.WriteText("abcdef");
  out.EndLine();
  EXPECT_NO_THROW(CheckIo());
}

}  // namespace
}  // namespace velmora
