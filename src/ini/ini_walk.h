#pragma once
// The edited document as a stream: every section and entry in document order, made from the
// text's lines as they are met and from the changes at their places. Lookups, the layout and the
// model are all built on this one walk, so they cannot disagree on what the document holds.

#include <string_view>

#include "ini/ini_edits.h"
#include "ini/ini_types.h"

namespace velmora {

struct TWalkSection {
  std::string_view name;  // between the brackets; the whole line of a leading comment
  TSectionKind kind;
  TSectionRef ref;        // for a section of the text, the offset of its first line
  std::string_view line;  // that line as it stands, without its line end; empty for an added one
};

struct TWalkEntry {
  TIniFileKey entry;  // with the value the changes give it
  TEntryRef ref;
  std::string_view line;  // its line as it stands, without its line end; empty for an added one
};

class TDocumentVisitor {
 public:
  virtual ~TDocumentVisitor() = default;
  // Each returns false to end the walk there.
  virtual bool Section(const TWalkSection& section) = 0;
  virtual bool Entry(const TWalkEntry& entry) = 0;
};

// Walks the document `text` with `edits` applied, handing each section and entry to `visitor`:
// blank lines leave nothing; a comment line ahead of every header opens a leading comment section,
// a "[name]" line a header section; the lines ahead of both form a headerless block; every other
// line is an entry of the section it follows. Entries appended to a section come after its last
// line, added sections ahead of the header line they were placed before (at the end when none).
// `from` is 0, or the offset of a header line: the walk then starts there.
void WalkDocument(std::string_view text, const TIniEdits& edits, TDocumentVisitor& visitor,
                  std::size_t from = 0);

// The entry a trimmed line that is neither blank nor a header stands for: a comment, a key line
// (split at its first '=', both sides trimmed) or a loose line. Views into `t`.
TIniFileKey ParseEntryLine(std::string_view t);

// The model of sections and entries that the walk of `text` with `edits` gives. Names and values
// are views into `text` and `edits`.
TIniFileSectionList BuildModel(std::string_view text, const TIniEdits& edits);

}  // namespace velmora
