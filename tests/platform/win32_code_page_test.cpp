// Code-page conversion through the Windows tables (run under wine in the Windows build).
#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"

namespace velmora {
namespace {

constexpr std::uint32_t kWesternEurope = 1252;
constexpr std::uint32_t kDosLatin1 = 850;
constexpr std::uint32_t kShiftJis = 932;

struct EncodeCase {
  const char* name;
  std::u16string text;
  std::uint32_t codePage;
  std::string bytes;
  bool lossless;
};

class EncodeFromUtf16Test : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeFromUtf16Test, WritesTheBytesAndTellsWhetherAnythingWasLost) {
  bool lossless = true;
  EXPECT_EQ(EncodeFromUtf16(GetParam().text, GetParam().codePage, &lossless), GetParam().bytes);
  EXPECT_EQ(lossless, GetParam().lossless);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EncodeFromUtf16Test,
    testing::Values(
        EncodeCase{"legacy_has_it", u"caf\u00E9 \u20AC", kWesternEurope, "caf\xE9 \x80", true},
        // 1252 lacks omega and a-macron; the system's best fit would write "O" and "a", which can
        // name another, existing file. The default character cannot.
        EncodeCase{"legacy_lacks_it_no_look_alike", u"\u03A9mega \u0101", kWesternEurope, "?mega ?",
                   false},
        EncodeCase{"double_byte", u"\u6587", kShiftJis, "\x95\xB6", true},
        EncodeCase{"utf8", u"\u03A9\U0001F600", kCodePageUtf8, "\xCE\xA9\xF0\x9F\x98\x80", true},
        EncodeCase{"utf8_lone_surrogate", std::u16string(u"a") + char16_t(0xD800), kCodePageUtf8,
                   "a\xEF\xBF\xBD", false},
        EncodeCase{"utf16_big_endian", u"\u03A9a", kCodePageUtf16Be, std::string("\x03\xA9\0a", 4),
                   true}),
    [](const testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::uint32_t codePage;
  std::u16string text;
  bool lossless;
};

class DecodeToUtf16Test : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeToUtf16Test, ReadsTheTextAndFlagsMalformedInput) {
  bool lossless = true;
  EXPECT_EQ(DecodeToUtf16(GetParam().bytes, GetParam().codePage, &lossless), GetParam().text);
  EXPECT_EQ(lossless, GetParam().lossless);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecodeToUtf16Test,
    testing::Values(DecodeCase{"legacy", "caf\xE9 \x80", kWesternEurope, u"caf\u00E9 \u20AC", true},
                    DecodeCase{"double_byte", "\x95\xB6", kShiftJis, u"\u6587", true},
                    DecodeCase{"utf8", "\xCE\xA9", kCodePageUtf8, u"\u03A9", true},
                    // Still converted, with the replacement character, but reported.
                    DecodeCase{"utf8_malformed", "a\xC3", kCodePageUtf8, u"a\uFFFD", false},
                    DecodeCase{"utf16_little_endian",
                               std::string("\xA9\x03"
                                           "a\0",
                                           4),
                               kCodePageUtf16Le, u"\u03A9a", true}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(Win32CodePage, TheTestsRunWithTheToolsUtf8CodePage) {
  // The test executables carry the tool's manifest; without it this would be 1252.
  EXPECT_EQ(AnsiCodePage(), kCodePageUtf8);
}

TEST(Win32CodePage, ConsoleConversionUsesTheConsolesDefaultCharacter) {
  // UTF-8 working text into a DOS console code page: the accent has a place there, the CJK
  // character none.
  EXPECT_EQ(ConvertForConsole("C:\\caf\xC3\xA9\\\xE6\x96\x87", kDosLatin1), "C:\\caf\x82\\?");
  EXPECT_EQ(ConvertForConsole("C:\\\xCE\xA9", kCodePageUtf8), "C:\\\xCE\xA9");
}

}  // namespace
}  // namespace velmora
