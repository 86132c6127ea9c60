/*
 * Compares names by folding ASCII case on both sides, and gathers a cutter's line views without
 * copying text.
 */
#include "ini/ini_text.h"

namespace velmora {
namespace {

// 'a' (0x61) becomes 'A' (0x41); bytes from 0x80 up pass unchanged, whether char is signed or not.
char FoldAsciiCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

}  // namespace

bool NamesMatch(std::string_view a, std::string_view b) {
  // Equal sizes let one index serve both views.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
  }
  return true;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  // Done() is tested before each Next(), which needs text left.
  for (TLineCutter cutter(text); !cutter.Done();) lines.push_back(cutter.Next());
  return lines;
}

}  // namespace velmora
