#pragma once
// The changes made to a document's text since it was loaded or last saved. The text itself is
// never changed in memory: a save lays out the text with these changes applied, line by line, so
// a document costs its text and little more, however many lines it has.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

inline constexpr std::size_t kNoOffset = static_cast<std::size_t>(-1);

// A section of the edited document: one whose first line is in the text (by that line's offset),
// or one the changes add (by its number among them).
struct TSectionRef {
  std::size_t textOffset = kNoOffset;
  std::size_t added = kNoOffset;

  bool InText() const { return textOffset != kNoOffset; }
  bool operator==(const TSectionRef&) const = default;
};

// An entry of the edited document: a line of the text (by its offset), or one the changes append
// to a section (by its number among that section's appended entries).
struct TEntryRef {
  std::size_t textOffset = kNoOffset;
  TSectionRef section;
  std::size_t appended = kNoOffset;

  bool InText() const { return textOffset != kNoOffset; }
};

struct TAddedEntry {
  std::string key;
  std::string value;
};

struct TAddedSection {
  std::string name;
  std::size_t before;  // the offset of the text line it goes ahead of; kNoOffset: the end
  std::vector<TAddedEntry> entries;
};

// A run of whole lines of the text that is written exactly as it stands, line ends included:
// from the start of its first line to the end of its last line, before that line's line end.
struct TVerbatimLines {
  std::size_t begin;
  std::size_t end;
  bool leftOut = false;  // written as nothing: the rest of a value that a new one replaces
};

struct TIniEdits {
  std::map<std::size_t, std::string> values;  // text entry line -> its new value
  // text section (its first line) -> the entries added at its end, in order
  std::map<std::size_t, std::vector<TAddedEntry>> appended;
  // text section -> the line of it that those entries go ahead of, where not after its last line
  std::map<std::size_t, std::size_t> appendedAheadOf;
  // In the order they were added, so a reference by number stays valid; the walk places each by
  // `before`, and those with the same `before` in this order.
  std::vector<TAddedSection> sections;
  std::vector<TVerbatimLines> verbatim;  // in text order, never overlapping

  bool Empty() const {
    return values.empty() && appended.empty() && sections.empty() && verbatim.empty();
  }
};

}  // namespace velmora
