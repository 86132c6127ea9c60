#include "ini/ini_text.h"

#include <cstring>

namespace velmora {
namespace {

// How far one search for a line feed looks ahead. A line feed usually ends the line within it;
// the bound keeps a text without line feeds (lines ended by CR alone) from being searched to its
// end for every line.
constexpr std::size_t kSearchWindow = 256;

char FoldAsciiCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

const char* Find(const char* begin, const char* end, char c) {
  return static_cast<const char*>(std::memchr(begin, c, static_cast<std::size_t>(end - begin)));
}

// The first CR or LF in [begin, end), or `end`. Searched with memchr, which the C library
// runs many bytes at a time: first for LF within a window, then for CR before that LF.
const char* FindLineEnd(const char* begin, const char* end) {
  while (begin < end) {
    const char* stop =
        static_cast<std::size_t>(end - begin) > kSearchWindow ? begin + kSearchWindow : end;
    const char* lineFeed = Find(begin, stop, '\n');
    const char* limit = lineFeed != nullptr ? lineFeed : stop;
    if (const char* carriageReturn = Find(begin, limit, '\r')) return carriageReturn;
    if (lineFeed != nullptr) return lineFeed;
    begin = stop;
  }
  return end;
}

}  // namespace

bool NamesMatch(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
  }
  return true;
}

std::string_view NextLine(std::string_view text, std::size_t& position) {
  const char* const base = text.data();
  const char* const end = base + text.size();
  const char* const begin = base + position;
  const char* lineEnd = FindLineEnd(begin, end);
  position = static_cast<std::size_t>(TLineCutter::SkipLineEnd(lineEnd, end) - base);
  return {begin, static_cast<std::size_t>(lineEnd - begin)};
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (TLineCutter cutter(text); !cutter.Done();) lines.push_back(cutter.Next());
  return lines;
}

}  // namespace velmora
