// The text rules: line cutting, trimming, comments and name matching.
#include "ini/ini_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

using namespace std::string_literals;

struct SplitCase {
  std::string text;
  std::vector<std::string> lines;
};

class SplitLinesTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLinesTable, CutsAtEachLineEnd) {
  const SplitCase& c = GetParam();
  std::vector<std::string> lines;
  for (std::string_view line : SplitLines(c.text)) lines.emplace_back(line);
  EXPECT_EQ(lines, c.lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitLinesTable,
                         ::testing::Values(SplitCase{"", {}}, SplitCase{"a", {"a"}},
                                           SplitCase{"a\r\n", {"a"}},
                                           SplitCase{"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
                                           // LF CR is two line ends; CR CR and LF LF too.
                                           SplitCase{"a\n\rb", {"a", "", "b"}},
                                           SplitCase{"a\r\rb\n\nc", {"a", "", "b", "", "c"}},
                                           SplitCase{"\r\n", {""}}, SplitCase{"\n\n", {"", ""}},
                                           SplitCase{"\r\n\r\nx", {"", "", "x"}},
                                           // Tabs, zero bytes and high bytes stay inside the line.
                                           SplitCase{"\ta\0b\xFF \r\n"s, {"\ta\0b\xFF "s}}));

TEST(TrimBlanks, RemovesBytesUpToSpaceAtBothEndsOnly) {
  EXPECT_EQ(TrimBlanks(" \t\0\x1F a b \x20\r"s), "a b");
  EXPECT_EQ(TrimBlanks("\x01\x02"), "");
  // 0x7F and bytes of 0x80 and above are no blanks.
  EXPECT_EQ(TrimBlanks("\x7F"
                       "a\xA0"),
            "\x7F"
            "a\xA0");
}

TEST(IsCommentLine, OnlyASemicolonInFirstPlaceMakesAComment) {
  EXPECT_TRUE(IsCommentLine(";"));
  EXPECT_TRUE(IsCommentLine(";curl.cainfo ="));
  EXPECT_FALSE(IsCommentLine(""));
  EXPECT_FALSE(IsCommentLine("# note"));
  EXPECT_FALSE(IsCommentLine(" ;indented"));
  EXPECT_FALSE(IsCommentLine("a;b"));
}

struct MatchCase {
  std::string a;
  std::string b;
  bool match;
};

class NamesMatchTable : public ::testing::TestWithParam<MatchCase> {};

TEST_P(NamesMatchTable, FoldsAsciiLettersOnly) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(NamesMatch(c.a, c.b), c.match) << c.a << " / " << c.b;
  EXPECT_EQ(NamesMatch(c.b, c.a), c.match) << c.b << " / " << c.a;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NamesMatchTable,
    ::testing::Values(MatchCase{"curl.cainfo", "CURL.CaInfo", true}, MatchCase{"", "", true},
                      MatchCase{"az", "AZ", true}, MatchCase{"curl", "curl ", false},
                      MatchCase{"curl", "cur", false},
                      // Neighbours of the letter ranges are not letters: '@' 0x40 / '`' 0x60,
                      // '[' 0x5B / '{' 0x7B.
                      MatchCase{"@", "`", false}, MatchCase{"[", "{", false},
                      MatchCase{"_", "\x7F", false},
                      // Accented letters (Latin-1 and UTF-8) compare byte for byte.
                      MatchCase{"\xE9", "\xC9", false}, MatchCase{"\xC3\xA9", "\xC3\x89", false},
                      MatchCase{"caf\xC3\xA9", "CAF\xC3\xA9", true},
                      // Bytes that differ by 0x20 above 0x80 are not folded.
                      MatchCase{"\xE1", "\xC1", false}));

}  // namespace
}  // namespace velmora
