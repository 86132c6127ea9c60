// What PHP reads of a line judged on its own: the rules the patch uses where it cannot read a
// text whole.
#include "php/php_line_shape.h"

#include <gtest/gtest.h>

#include <string_view>

namespace velmora::test {
namespace {

struct TLineCase {
  std::string_view line;
  bool expected;
};

TEST(PhpLineShape, ASpaceChangesTheReadingOfAHeaderOrABareWord) {
  const TLineCase cases[] = {
      {"[curl]", true},  // after a space, a name, no header
      {"On", true},      // at the start of a line a syntax error
      {"yes = 1", true}, {"NULL;note", true}, {"off\t= x", true},
      {"none[", true},   {"a = On", false},   {"one = 1", false},
      {"onion", false},  {"", false},         {"; On", false},
  };
  for (const TLineCase& c : cases) {
    EXPECT_EQ(PhpReadsOtherwiseAfterASpace(c.line), c.expected) << c.line;
  }
}

TEST(PhpLineShape, AScopingHeaderMayStandWithACommentOrInQuotes) {
  const TLineCase cases[] = {
      {"[PATH=/www]", true},     {"  [host=example.com] ; note", true},
      {"[\"PATH=/www\"]", true}, {"['HOST=x']\t", true},
      {"[PATH=/www] x", false},  // more after the ']': it may close a quoted value instead
      {"[PATH=/w]\"", false},    {"[\"PATH=/www]", false},  // a quote never closed
      {"[PATH]", false},  // no longer than PATH: an ordinary header
      {"[paths]", true},         {"[curl]", false},
      {"PATH=/www", false},      {"[PATH=/www", false},
  };
  for (const TLineCase& c : cases) {
    EXPECT_EQ(PhpMayReadAsScopingHeader(c.line), c.expected) << c.line;
  }
}

TEST(PhpLineShape, BlanksAfterALoneDollarAreReadAsPartOfTheValue) {
  const TLineCase cases[] = {
      {"a = x$ ", true},   {"a = x$\t", true},  {"a = x$\\ ", true},  // "$\" pairs with a blank too
      {"a = x$$$ ", true}, {"a = x$$ ", false},                       // "$$" is a pair already
      {"a = x$", false},   {"a = x ", false},   {"a = x\\ ", false}, {"", false},
  };
  for (const TLineCase& c : cases) {
    EXPECT_EQ(PhpReadsOtherwiseWithoutEndBlanks(c.line), c.expected) << c.line;
  }
}

TEST(PhpLineShape, ALastLineNeedsASpaceOrLosesItsDollarToBeReadAlikeWithALineEnd) {
  const struct {
    std::string_view line;
    TPhpLastLineNeed need;
  } cases[] = {
      {"On", TPhpLastLineNeed::SpaceAhead},
      {"\tnull ", TPhpLastLineNeed::SpaceAhead},  // the layout trims the tab
      {" On", TPhpLastLineNeed::Nothing},         // a space already stands ahead of it
      {"On = 1", TPhpLastLineNeed::Nothing},
      {"[On]", TPhpLastLineNeed::Nothing},
      {"a = x$", TPhpLastLineNeed::FinalDollarDropped},
      {"a = x$$$", TPhpLastLineNeed::FinalDollarDropped},
      {"a = x$$", TPhpLastLineNeed::Nothing},  // a pair, which a line end leaves alone
      {"x$", TPhpLastLineNeed::Nothing},       // a name, no value
      {"a = x", TPhpLastLineNeed::Nothing},
  };
  for (const auto& c : cases) EXPECT_EQ(PhpLastLineNeed(c.line), c.need) << c.line;
}

}  // namespace
}  // namespace velmora::test
