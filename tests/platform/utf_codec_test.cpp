/*
 * Checks conversion between UTF-8, UTF-16 and raw UTF-16 bytes, including the flag that tells
 * whether anything was lost. A table drives decoding, and its lossless rows are also encoded back;
 * separate tests cover an unpaired surrogate and both byte orders.
 */
#include "platform/utf_codec.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

struct Utf8Case {
  const char* name;
  std::string bytes;
  std::u16string text;
  bool lossless;
};

class Utf8Decoding : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Decoding, DecodesWellFormedAndFlagsMalformedInput) {
  bool lossless = true;
  EXPECT_EQ(Utf8ToUtf16(GetParam().bytes, &lossless), GetParam().text);
  EXPECT_EQ(lossless, GetParam().lossless);
  // Malformed rows cannot return to their bytes: U+FFFD encodes as EF BF BD, whatever it replaced.
  if (GetParam().lossless) {
    bool back = true;
    EXPECT_EQ(Utf16ToUtf8(GetParam().text, &back), GetParam().bytes);
    EXPECT_TRUE(back);
  }
}

// Each rejected byte yields its own U+FFFD: the cut-off E2 82 gives two, and F4 90 80 80, which
// would be U+110000, gives four.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Decoding,
    testing::Values(Utf8Case{"ascii", "php.ini", u"php.ini", true},
                    Utf8Case{"two_byte", "\xC3\xA9", u"\u00E9", true},
                    Utf8Case{"three_byte", "\xE2\x82\xAC", u"\u20AC", true},
                    Utf8Case{"four_byte", "\xF0\x9F\x98\x80", u"\U0001F600", true},
                    Utf8Case{"nul_passes", std::string("a\0b", 3), std::u16string(u"a\0b", 3),
                             true},
                    Utf8Case{"lone_continuation", "\x80", u"\uFFFD", false},
                    Utf8Case{"overlong_slash", "\xC0\xAF", u"\uFFFD\uFFFD", false},
                    Utf8Case{"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},
                    Utf8Case{"truncated", "a\xE2\x82", u"a\uFFFD\uFFFD", false},
                    Utf8Case{"past_max", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false}),
    [](const testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

TEST(Utf16, LoneSurrogateIsReportedAsLossy) {
  bool lossless = true;
  EXPECT_EQ(Utf16ToUtf8(u"a\xD800z", &lossless), "a\xEF\xBF\xBDz");
  EXPECT_FALSE(lossless);
}

TEST(Utf16, BytesInBothOrdersAndOddLastByteIgnored) {
  // Little-endian pairs 61 00 and AC 20 give U+0061 and U+20AC; the fifth byte has no partner. The
  // explicit lengths keep the embedded zeros from ending the strings.
  EXPECT_EQ(Utf16FromBytes(std::string("a\0\xAC\x20x", 5), false), u"a\u20AC");
  EXPECT_EQ(Utf16FromBytes(std::string("\0a\x20\xAC", 4), true), u"a\u20AC");
  EXPECT_EQ(Utf16ToBytes(u"\r\n", false), std::string("\r\0\n\0", 4));
  EXPECT_EQ(Utf16ToBytes(u"\r\n", true), std::string("\0\r\0\n", 4));
}

}  // namespace
}  // namespace velmora
