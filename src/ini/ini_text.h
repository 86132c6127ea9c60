#pragma once
// The text rules of an INI document: cutting text into lines, trimming, telling comments apart
// and matching names. Pure functions on byte strings of the working code page.

#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace velmora {

// True when `text` is not empty and its first byte is ';'. A line that begins with '#' is an
// ordinary line.
inline bool IsCommentLine(std::string_view text) { return !text.empty() && text[0] == ';'; }

// True for the bytes 0x00 to 0x20, which trimming removes.
inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// `text` without the bytes 0x00 to 0x20 at either end.
inline std::string_view TrimBlanks(std::string_view text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end && IsBlank(*begin)) ++begin;
  while (end > begin && IsBlank(end[-1])) --end;
  return {begin, static_cast<std::size_t>(end - begin)};
}

// True when both names have the same length and equal bytes, where 'a'..'z' count the same as
// 'A'..'Z'. Every other byte, 0x80 and above included, must be equal: no locale takes part.
bool NamesMatch(std::string_view a, std::string_view b);

// Cuts a whole text into lines, one after the other: CR LF, a lone CR and a lone LF each end one
// line; LF CR ends two. It remembers where the
// next CR and the next LF lie, so each is searched for once per line it ends, and a text that
// lacks one of them is searched for it only once.
class TLineCutter {
 public:
  explicit TLineCutter(std::string_view text)
      : position_(text.data()),
        end_(text.data() + text.size()),
        carriageReturn_(Find(position_, '\r')),
        lineFeed_(Find(position_, '\n')) {}

  bool Done() const { return position_ == end_; }
  // Where the next line starts: past the line end of the last line given.
  const char* Position() const { return position_; }

  // The next line, without its line end. Call only while !Done().
  std::string_view Next() {
    if (carriageReturn_ < position_) carriageReturn_ = Find(position_, '\r');
    if (lineFeed_ < position_) lineFeed_ = Find(position_, '\n');
    const char* lineEnd = carriageReturn_ < lineFeed_ ? carriageReturn_ : lineFeed_;
    const std::string_view line(position_, static_cast<std::size_t>(lineEnd - position_));
    position_ = SkipLineEnd(lineEnd, end_);
    return line;
  }

  // Past the line end at `lineEnd`: a CR, then a LF, each when it is there.
  static const char* SkipLineEnd(const char* lineEnd, const char* end) {
    if (lineEnd < end && *lineEnd == '\r') ++lineEnd;
    if (lineEnd < end && *lineEnd == '\n') ++lineEnd;
    return lineEnd;
  }

 private:
  // The first `c` at or after `from`, or the end of the text.
  const char* Find(const char* from, char c) const {
    if (from == end_) return end_;
    const void* found = std::memchr(from, c, static_cast<std::size_t>(end_ - from));
    return found != nullptr ? static_cast<const char*>(found) : end_;
  }

  const char* position_;
  const char* end_;
  const char* carriageReturn_;  // the first CR at or after the line before, or the end
  const char* lineFeed_;        // the first LF at or after the line before, or the end
};

// Every line of `text`, cut by NextLine: a last line without a line end still forms a line, a line
// end at the very end adds no empty line, an empty text has no lines. The views point into `text`.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace velmora
