// Byte-order marks, and the conversions between a file's bytes and the working code page.
#include "ini/ini_encoding.h"

#include <gtest/gtest.h>

#include "platform/code_page.h"

namespace velmora {
namespace {

using namespace std::string_literals;

constexpr std::uint32_t kUtf8 = kCodePageUtf8;
constexpr std::uint32_t kWindowsLatin1 = 1252;

// True where the system converts code page 1252 (Windows, wine); elsewhere the legacy cases skip.
bool Converts1252() { return EncodeFromUtf16(u"\u00E9", kWindowsLatin1) == "\xE9"; }

// Marks count only whole and at offset 0: a lone FF or FE, EF BB without BF, and a UTF-8 mark
// after [a] give Ansi with length 0. FF FE 00 00 is taken as UTF-16LE with length 2, so the two
// zero bytes stay behind as text.
TEST(DetectByteOrderMark, KnowsTheThreeMarksInOrderAndOnlyWhole) {
  struct Case {
    std::string bytes;
    const TEncoding* encoding;
    std::size_t length;
  };
  const Case cases[] = {
      {"", TEncoding::Ansi(), 0},
      {"\xFF", TEncoding::Ansi(), 0},
      {"\xEF\xBB", TEncoding::Ansi(), 0},
      {"\xFE", TEncoding::Ansi(), 0},
      {"\xFF\xFE", TEncoding::Utf16Le(), 2},
      {"\xFF\xFE\0\0"s, TEncoding::Utf16Le(), 2},
      {"\xFE\xFF\0a"s, TEncoding::Utf16Be(), 2},
      {"\xEF\xBB\xBF", TEncoding::Utf8(), 3},
      {"\xEF\xBB\xBF[a]", TEncoding::Utf8(), 3},
      {"[a]\xEF\xBB\xBF", TEncoding::Ansi(), 0},
  };
  for (const Case& c : cases) {
    const TByteOrderMark mark = DetectByteOrderMark(c.bytes);
    // Encodings are compared as pointers, which relies on each TEncoding accessor returning the
    // same object on every call.
    EXPECT_EQ(mark.encoding, c.encoding) << testing::PrintToString(c.bytes);
    EXPECT_EQ(mark.length, c.length) << testing::PrintToString(c.bytes);
  }
}

struct DecodeCase {
  std::string name;
  std::string bytes;
  std::uint32_t ansiCodePage;
  std::string text;  // expected text; empty when `lossy`
  bool lossy;
};

void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

class DecodeFileTextTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeFileTextTable, PassesUnchangedOrReportsTheLoss) {
  const DecodeCase& c = GetParam();
  // Text without a mark passes through whatever the code page, so only a marked case bound for
  // 1252 depends on the system's conversion; ansi_in_1252_untouched runs everywhere.
  const bool converts = DetectByteOrderMark(c.bytes).length > 0;
  if (converts && c.ansiCodePage == kWindowsLatin1 && !Converts1252()) {
    GTEST_SKIP() << "no code page 1252 here";
  }
  // DecodeFileText turns the string into its result in place, so it gets a copy; the mark is
  // measured on the untouched c.bytes.
  std::string bytes = c.bytes;
  const std::string failure = DecodeFileText(bytes, DetectByteOrderMark(c.bytes), c.ansiCodePage);
  // The returned string is the reason for a failure, empty on success. A lossy case leaves open
  // its wording and what bytes holds afterwards.
  if (c.lossy) {
    EXPECT_FALSE(failure.empty());
  } else {
    EXPECT_EQ(failure, "");
    EXPECT_EQ(bytes, c.text);
  }
}

// In utf16le the pair D83D DE00 joins to U+1F600, in UTF-8 F0 9F 98 80. In utf16be the last unit
// 0D 00 is U+0D00, not a carriage return, which shows that the high byte is read first. Literals
// are split after a mark where the next letter, such as a or c, would be read as one more hex
// digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeFileTextTable,
    ::testing::Values(
        // Without a mark the bytes are the working code page's own: nothing is checked or changed.
        DecodeCase{"ansi_malformed_and_zero_bytes", "k=\xFF\xC3\0\xE9\r\n"s, kUtf8,
                   "k=\xFF\xC3\0\xE9\r\n"s, false},
        DecodeCase{"ansi_in_1252_untouched", "k=\x81\x90\r\n", kWindowsLatin1, "k=\x81\x90\r\n",
                   false},
        // UTF-8 with a mark, read where the working code page is UTF-8: byte for byte.
        DecodeCase{"utf8_into_utf8_unchanged",
                   "\xEF\xBB\xBF"
                   "caf\xC3\xA9 \xF0\x9F\x98\x80\xFF",
                   kUtf8, "caf\xC3\xA9 \xF0\x9F\x98\x80\xFF", false},
        DecodeCase{"utf16le",
                   "\xFF\xFE"
                   "a\0\xE9\0\0\0\x3D\xD8\x00\xDE"s,
                   kUtf8, "a\xC3\xA9\0\xF0\x9F\x98\x80"s, false},
        DecodeCase{"utf16be", "\xFE\xFF\0a\0\xE9\r\0"s, kUtf8, "a\xC3\xA9\xE0\xB4\x80", false},
        DecodeCase{"utf16_mark_only", "\xFF\xFE", kUtf8, "", false},
        DecodeCase{"utf16_odd_length",
                   "\xFF\xFE"
                   "a\0b"s,
                   kUtf8, "", true},
        DecodeCase{"utf16_lone_high_surrogate",
                   "\xFF\xFE"
                   "a\0\x3D\xD8"
                   "b\0"s,
                   kUtf8, "", true},
        DecodeCase{"utf16_lone_low_surrogate", "\xFE\xFF\xDE\x00"s, kUtf8, "", true},
        // A legacy working code page: what it has passes, what it lacks stops the load.
        DecodeCase{"utf8_into_1252",
                   "\xEF\xBB\xBF"
                   "caf\xC3\xA9 \xE2\x82\xAC",
                   kWindowsLatin1, "caf\xE9 \x80", false},
        DecodeCase{"utf8_into_1252_missing_character",
                   "\xEF\xBB\xBF"
                   "\xE4\xB8\xAD",
                   kWindowsLatin1, "", true},
        DecodeCase{"utf8_malformed_into_1252",
                   "\xEF\xBB\xBF"
                   "a\xC3",
                   kWindowsLatin1, "", true},
        DecodeCase{"utf16_into_1252_missing_character", "\xFF\xFE\x2D\x4E"s, kWindowsLatin1, "",
                   true}),
    [](const auto& info) { return info.param.name; });

TEST(EncodeFileText, ConvertsIntoTheFileEncodingWithTwoByteLineBreaks) {
  std::string out;
  ASSERT_TRUE(EncodeFileText("a\xC3\xA9\r\n", *TEncoding::Utf16Le(), kUtf8, out));
  EXPECT_EQ(out, "a\0\xE9\0\r\0\n\0"s);
  // EncodeFileText appends to out, so the first result has to go before the second is compared.
  out.clear();
  ASSERT_TRUE(EncodeFileText("a\xC3\xA9\r\n", *TEncoding::Utf16Be(), kUtf8, out));
  EXPECT_EQ(out, "\0a\0\xE9\0\r\0\n"s);
  // UTF-8 into a UTF-8 working code page, and ANSI text: appended as it is.
  out = "x";
  // Starting from x shows the appending: x, then FF 00, then FF. FF is malformed UTF-8 and still
  // passes, because nothing is converted here.
  ASSERT_TRUE(EncodeFileText("\xFF\0"s, *TEncoding::Utf8(), kUtf8, out));
  ASSERT_TRUE(EncodeFileText("\xFF", *TEncoding::Ansi(), kWindowsLatin1, out));
  EXPECT_EQ(out, "x\xFF\0\xFF"s);
}

TEST(EncodeFileText, ReportsTextWithoutAnExactForm) {
  std::string out;
  // FF never occurs in valid UTF-8, so it has no UTF-16 form and the call returns false.
  EXPECT_FALSE(EncodeFileText("k=\xFF\r\n", *TEncoding::Utf16Le(), kUtf8, out));
}

TEST(EncodeFileText, ConvertsALegacyCodePageIntoUtf8) {
  if (!Converts1252()) GTEST_SKIP() << "no code page 1252";
  std::string out;
  // E9 becomes C3 A9, and 80, the euro sign in 1252, becomes E2 82 AC: the reverse of the
  // utf8_into_1252 case above.
  ASSERT_TRUE(EncodeFileText("caf\xE9\x80", *TEncoding::Utf8(), kWindowsLatin1, out));
  EXPECT_EQ(out, "caf\xC3\xA9\xE2\x82\xAC");
}

}  // namespace
}  // namespace velmora
