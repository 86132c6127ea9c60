// Text to model: every non-blank line becomes a section or an entry, in order.
#include "ini/ini_file.h"

namespace velmora {
namespace {

bool IsHeaderLine(std::string_view t) {
  return t.size() > 1 && t.front() == '[' && t.back() == ']';
}

// An entry from a trimmed line that is neither blank nor a header.
TIniFileKey ParseEntry(std::string_view t) {
  if (IsCommentLine(t)) return {t, {}, false};
  const std::size_t separator = t.find('=');
  if (separator == std::string_view::npos) return {{}, t, true};
  return {TrimBlanks(t.substr(0, separator)), TrimBlanks(t.substr(separator + 1)), false};
}

// Appends `section` and makes it the current one. The section before it is complete then: it gives
// back the room its list grew beyond its entries, which for a large file is a large share of the
// model.
TIniFileSection* StartSection(TIniFileSectionList& sections, TIniFileSection* current,
                              TIniFileSection section) {
  if (current != nullptr) current->Entries.shrink_to_fit();
  return &sections.emplace_back(std::move(section));
}

}  // namespace

TIniFileSectionList ParseLines(std::string_view text) {
  TIniFileSectionList sections;
  TIniFileSection* current = nullptr;
  std::size_t position = 0;
  while (position < text.size()) {
    const std::string_view t = TrimBlanks(NextLine(text, position));
    if (t.empty()) continue;
    // The lines ahead of every header and comment are kept as a block of their own, so a comment
    // after them still opens the leading comment block it would open at the very top.
    const bool aheadOfHeaders = current == nullptr || current->Kind == TSectionKind::Headerless;
    if (IsCommentLine(t) && aheadOfHeaders) {
      current = StartSection(sections, current, {t, TSectionKind::LeadingComment, {}});
    } else if (IsHeaderLine(t)) {
      current =
          StartSection(sections, current, {t.substr(1, t.size() - 2), TSectionKind::Header, {}});
    } else {
      if (current == nullptr) {
        current = StartSection(sections, current, {{}, TSectionKind::Headerless, {}});
      }
      current->Entries.push_back(ParseEntry(t));
    }
  }
  if (current != nullptr) current->Entries.shrink_to_fit();
  return sections;
}

}  // namespace velmora
