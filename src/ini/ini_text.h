#pragma once
// The text rules of an INI document: cutting text into lines, trimming, telling comments apart
// and matching names. Pure functions on byte strings of the working code page.

#include <cstddef>
#include <string_view>
#include <vector>

namespace velmora {

// True when `text` is not empty and its first byte is ';'. A line that begins with '#' is an
// ordinary line.
bool IsCommentLine(std::string_view text);

// `text` without the bytes 0x00 to 0x20 at either end.
std::string_view TrimBlanks(std::string_view text);

// True when both names have the same length and equal bytes, where 'a'..'z' count the same as
// 'A'..'Z'. Every other byte, 0x80 and above included, must be equal: no locale takes part.
bool NamesMatch(std::string_view a, std::string_view b);

// The line of `text` that starts at `position`, without its line end; `position` moves past the
// line end. CR LF, a lone CR and a lone LF each end one line; LF CR ends two. Call only while
// `position` < text.size().
std::string_view NextLine(std::string_view text, std::size_t& position);

// Every line of `text`, cut by NextLine: a last line without a line end still forms a line, a line
// end at the very end adds no empty line, an empty text has no lines. The views point into `text`.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace velmora
