/*
 * Feeds a document's text to the PHP reader with its byte-order mark ahead, and converts between
 * offsets and 1-based line numbers by cutting the text from its start.
 */
#include "patch/marked_text.h"

#include "ini/ini_text.h"

namespace velmora {

std::string MarkOf(const TCustomIniFile& document) {
  const TEncoding* encoding = document.TextEncoding();
  return document.WithBom() && encoding != nullptr ? encoding->Preamble() : std::string();
}

void ReadMarkedText(TPhpIniReader& reader, std::string_view mark, std::string_view text) {
  if (!mark.empty()) {
    // The mark and the first line go together, as a piece must hold whole lines.
    const std::size_t rest = LineStart(text, 2);
    reader.Read(std::string(mark).append(text.substr(0, rest)));
    // For a text of one line `rest` is its whole length, so nothing is left for a second piece.
    text.remove_prefix(rest);
  }
  if (!text.empty()) reader.Read(text);
  reader.Finish();
}

std::size_t LineNumberAt(std::string_view text, std::size_t offset) {
  std::size_t number = 1;
  for (TLineCutter cutter(text); !cutter.Done();) {
    const std::string_view line = cutter.Next();
    if (static_cast<std::size_t>(line.data() + line.size() - text.data()) >= offset) break;
    ++number;
  }
  return number;
}

std::size_t LineStart(std::string_view text, std::size_t number) {
  TLineCutter cutter(text);
  for (std::size_t n = 1; n < number && !cutter.Done(); ++n) cutter.Next();
  return static_cast<std::size_t>(cutter.Position() - text.data());
}

}  // namespace velmora
