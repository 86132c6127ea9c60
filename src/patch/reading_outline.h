#pragma once
// Where the certificate settings stand in PHP's reading of a text: what placing them needs.

#include <cstddef>
#include <string_view>
#include <vector>

#include "ini/ini_edits.h"

namespace velmora {

struct TPhpReadingOutline {
  // The offset of the line from which PHP scopes every setting to a path or host; kNoOffset when
  // it never does.
  std::size_t scopeStart = kNoOffset;
  // The global assignments of the settings' exact names, in text order: the name, the offset of
  // the line that makes it and, for a value over several lines, the end of its last line (before
  // its line end).
  struct TAssignment {
    std::string_view name;
    std::size_t line;
    std::size_t end = kNoOffset;
    // A quote in its value is never closed, so PHP reads nothing after it: it gets the value
    // wherever it stands, and the lines after it are lines of their own again.
    bool stopsReading = false;
  };
  std::vector<TAssignment> assignments;
  // The offset of the line from which the model cannot tell what PHP will read once the settings
  // are placed: PHP reads nothing after a syntax error or a quote never closed, which the new
  // values may mend; kNoOffset when it reads all through. From there on the document's own lines
  // tell the scope and the assignments (CompleteOutline), and the check after the change tells
  // whether PHP reads them so.
  std::size_t knownUntil = kNoOffset;
};

// Tells, for the document's lines in text order, whether a line is inside a value (or header)
// that runs over several lines: PHP reads it as part of that value, so a header or setting there
// is none. The values kept as they stand are the document's kept runs; the certificate settings'
// own are in the outline.
class TLinesInsideValues {
 public:
  TLinesInsideValues(const std::vector<TVerbatimLines>& kept, const TPhpReadingOutline& outline)
      : kept_(kept), outline_(outline) {}
  // For offsets that never go back. Asked of every line, so kept inline.
  bool Holds(std::size_t offset) {
    if (offset == kNoOffset) return false;
    while (nextKept_ < kept_.size() && kept_[nextKept_].end <= offset) ++nextKept_;
    if (nextKept_ < kept_.size() && kept_[nextKept_].begin < offset) return true;
    return InsideACertValue(offset);
  }

 private:
  bool InsideACertValue(std::size_t offset) const;

  const std::vector<TVerbatimLines>& kept_;
  const TPhpReadingOutline& outline_;
  std::size_t nextKept_ = 0;  // the first kept run that may hold a line to come
};

}  // namespace velmora
