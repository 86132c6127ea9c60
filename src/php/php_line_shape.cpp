/*
 * Answers questions about one line of INI text from its first byte, its name and the run of '$' at
 * its end. Whether a name is a keyword or scopes a header is left to PhpKeywordOf and
 * PhpHeaderScopes; only the cutting of the line happens here. PhpLastLineNeed builds on the space
 * test and tries it before the '$' test. Nothing is kept between calls.
 */
#include "php/php_line_shape.h"

#include "php/php_ini_rules.h"

namespace velmora {
namespace {

// The line without the bytes 0x00 to 0x20 at either end, as a layout trims it.
std::string_view TrimmedOfControlsAndBlanks(std::string_view text) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and be trimmed as
  // blanks.
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// True when `text` ends in a '$' that pairs with nothing after it: the last of an odd run of '$'.
bool EndsInALoneDollar(std::string_view text) {
  std::size_t run = 0;
  while (run < text.size() && text[text.size() - 1 - run] == '$') ++run;
  // "$$$" is a run of 3: two pair up and the last is alone. "$$" leaves none.
  return run % 2 == 1;
}

}  // namespace

bool PhpReadsOtherwiseAfterASpace(std::string_view trimmedLine) {
  if (!trimmedLine.empty() && trimmedLine[0] == '[') return true;
  // "On ; note" is cut at the ';' and trimmed to "On" before the lookup.
  const std::string_view name =
      TrimmedOfControlsAndBlanks(trimmedLine.substr(0, trimmedLine.find_first_of("=[\t;")));
  return PhpKeywordOf(name) != TPhpKeyword::None;
}

bool PhpMayReadAsScopingHeader(std::string_view line) {
  std::string_view t = TrimmedOfControlsAndBlanks(line);
  if (t.empty() || t[0] != '[') return false;
  t.remove_prefix(1);
  std::string_view name;
  if (!t.empty() && (t[0] == '"' || t[0] == '\'')) {
    // With the '[' of ["HOST=x"] gone, the closing quote is at 7: the name is the six bytes from
    // 1, and nine bytes are dropped, the ']' among them.
    const std::size_t close = t.find(t[0], 1);
    if (close == std::string_view::npos || close + 1 >= t.size() || t[close + 1] != ']') {
      return false;
    }
    name = t.substr(1, close - 1);
    t.remove_prefix(close + 2);
  } else {
    const std::size_t close = t.find(']');
    if (close == std::string_view::npos) return false;
    name = t.substr(0, close);
    t.remove_prefix(close + 1);
  }
  t = TrimmedOfControlsAndBlanks(t);
  return (t.empty() || t[0] == ';') && PhpHeaderScopes(name);
}

bool PhpReadsOtherwiseWithoutEndBlanks(std::string_view line) {
  std::size_t end = line.size();
  while (end > 0 && static_cast<unsigned char>(line[end - 1]) <= 0x20) --end;
  if (end == line.size()) return false;  // no blanks at the end
  std::string_view kept = line.substr(0, end);
  if (kept.ends_with('\\')) kept.remove_suffix(1);  // "$\" takes the byte after it too
  return EndsInALoneDollar(kept);
}

TPhpLastLineNeed PhpLastLineNeed(std::string_view line) {
  const std::string_view trimmed = TrimmedOfControlsAndBlanks(line);
  if (!trimmed.empty() && trimmed[0] != '[' && trimmed.find('=') == std::string_view::npos &&
      line[0] != ' ' && PhpReadsOtherwiseAfterASpace(trimmed)) {
    return TPhpLastLineNeed::SpaceAhead;
  }
  const bool value = line.find('=') != std::string_view::npos;
  // The line goes in untrimmed: "a=$" matches, but "a=$ " does not, as a blank already follows its
  // '$'.
  return value && EndsInALoneDollar(line) ? TPhpLastLineNeed::FinalDollarDropped
                                          : TPhpLastLineNeed::Nothing;
}

}  // namespace velmora
