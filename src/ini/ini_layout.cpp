// Model to text: the one fixed layout every save writes.
#include "ini/ini_file.h"

namespace velmora {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

// Hands every piece of the layout, in order, to `sink`.
template <typename Sink>
void EmitLayout(const TIniFileSectionList& sections, Sink&& sink) {
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const TIniFileSection& section = sections[i];
    switch (section.Kind) {
      case TSectionKind::Header:
        // Brackets always, also for a name that begins with ';': written bare it would read back
        // as a comment and its entries would move into the section before it.
        sink("[");
        sink(section.SectionName);
        sink("]");
        sink(kLineBreak);
        break;
      case TSectionKind::LeadingComment:
        sink(section.SectionName);
        sink(kLineBreak);
        break;
      case TSectionKind::Headerless:
        break;
    }
    for (const TIniFileKey& entry : section.Entries) {
      if (IsCommentLine(entry.KeyName)) {
        sink(entry.KeyName);
      } else if (entry.Loose) {
        // PHP reads a bare word, but stops at a line that begins with '='.
        sink(entry.KeyValue);
      } else {
        sink(entry.KeyName);
        sink("=");
        sink(entry.KeyValue);
      }
      sink(kLineBreak);
    }
    if (section.Kind == TSectionKind::Header && i + 1 < sections.size()) sink(kLineBreak);
  }
}

}  // namespace

std::string LayoutText(const TIniFileSectionList& sections) {
  std::size_t size = 0;
  EmitLayout(sections, [&size](std::string_view piece) { size += piece.size(); });
  std::string text;
  text.reserve(size);
  EmitLayout(sections, [&text](std::string_view piece) { text.append(piece); });
  return text;
}

}  // namespace velmora
