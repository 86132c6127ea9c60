#pragma once
// Model to text: the one fixed layout every save writes.

#include <string_view>

#include "ini/ini_file.h"

namespace velmora {

inline constexpr std::string_view kLineBreak = "\r\n";

// One line of the layout: its pieces in order, each possibly empty; CR LF follows every line.
struct TLayoutLine {
  std::string_view first;
  std::string_view second;
  std::string_view third;
};

// The line of a section ahead of its entries; none for the headerless block.
template <typename Sink>
void EmitSectionHead(const TIniFileSection& section, Sink&& sink) {
  switch (section.Kind) {
    case TSectionKind::Header:
      // Brackets always, also for a name that begins with ';': written bare it would read back as
      // a comment and its entries would move into the section before it.
      sink(TLayoutLine{"[", section.SectionName, "]"});
      break;
    case TSectionKind::LeadingComment:
      sink(TLayoutLine{section.SectionName, {}, {}});
      break;
    case TSectionKind::Headerless:
      break;
  }
}

template <typename Sink>
void EmitEntry(const TIniFileKey& entry, Sink&& sink) {
  if (IsCommentLine(entry.KeyName)) {
    sink(TLayoutLine{entry.KeyName, {}, {}});
  } else if (entry.Loose) {
    // PHP reads a bare word, but stops at a line that begins with '='.
    sink(TLayoutLine{entry.KeyValue, {}, {}});
  } else {
    sink(TLayoutLine{entry.KeyName, "=", entry.KeyValue});
  }
}

// Hands every line of the document's layout, in order, to `sink`: one line per section header,
// leading comment, comment and entry, and an empty line after each header section but the last.
template <typename Sink>
void EmitLayout(const TIniFileSectionList& sections, Sink&& sink) {
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const TIniFileSection& section = sections[i];
    EmitSectionHead(section, sink);
    for (const TIniFileKey& entry : section.Entries) EmitEntry(entry, sink);
    if (section.Kind == TSectionKind::Header && i + 1 < sections.size()) sink(TLayoutLine{});
  }
}

}  // namespace velmora
