// The rebuild after a save: the model becomes what parsing the text just written gives.
//
// Parsing the whole text again is not needed. A model that came from parsing reads back as itself
// from its own layout: its names and values are trimmed and hold no line end, a key holds no '=',
// only comment lines begin with ';', and no entry looks like a header. Header lines start afresh,
// and every line the layout writes ends in CR LF, which no line end inside it can straddle. So
// only the lines of what SetValue changed since the last rebuild can read back otherwise, and they
// are parsed on their own, from the section they follow in the text.
#include <algorithm>
#include <iterator>

#include "ini/ini_file.h"
#include "ini/ini_layout.h"
#include "ini/ini_parse.h"

namespace velmora {
namespace {

// Puts `added` into `sections` at `index`.
void InsertSections(TIniFileSectionList& sections, std::size_t index, TIniFileSectionList& added) {
  sections.insert(sections.begin() + static_cast<std::ptrdiff_t>(index),
                  std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
}

}  // namespace

void TCustomIniFile::RebuildChanged() {
  if (changes_.empty()) return;
  std::sort(changes_.begin(), changes_.end());
  changes_.erase(std::unique(changes_.begin(), changes_.end()), changes_.end());

  // The layout of each change, one after the other: a whole section, or one entry's line.
  std::string& lines = texts_.emplace_back();
  std::vector<std::size_t> ends;
  ends.reserve(changes_.size());
  const auto append = [&lines](const TLayoutLine& line) {
    lines.append(line.first).append(line.second).append(line.third).append(kLineBreak);
  };
  for (const TChange& change : changes_) {
    const TIniFileSection& section = sections_[change.section];
    if (change.entry == kWholeSection) {
      EmitSectionHead(section, append);
      for (const TIniFileKey& entry : section.Entries) EmitEntry(entry, append);
    } else {
      EmitEntry(section.Entries[change.entry], append);
    }
    ends.push_back(lines.size());
  }
  const auto textOf = [&lines, &ends](std::size_t change) {
    const std::size_t begin = change == 0 ? 0 : ends[change - 1];
    return std::string_view(lines).substr(begin, ends[change] - begin);
  };

  // Sections the parse has added so far, less those it took away; it moves the later indices.
  std::ptrdiff_t shift = 0;
  for (std::size_t next = 0; next < changes_.size();) {
    const std::size_t original = changes_[next].section;
    std::size_t last = next;
    while (last < changes_.size() && changes_[last].section == original) ++last;
    const auto index = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(original) + shift);
    TIniFileSectionList added;
    if (changes_[next].entry == kWholeSection) {
      // Its lines may also end up in the section before it.
      TModelBuilder builder(added, index > 0 ? &sections_[index - 1] : nullptr);
      builder.AddLines(textOf(next));
      builder.Finish();
      sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(index));
      InsertSections(sections_, index, added);
      shift += static_cast<std::ptrdiff_t>(added.size()) - 1;
    } else {
      // Its header stays; from the first changed entry on, the entries are added again, each
      // changed one from its lines, which may also open sections that take the rest.
      TIniFileSection& section = sections_[index];
      const std::size_t first = changes_[next].entry;
      const auto cut = section.Entries.begin() + static_cast<std::ptrdiff_t>(first);
      const TIniFileKeyList rest(cut, section.Entries.end());
      section.Entries.erase(cut, section.Entries.end());
      TModelBuilder builder(added, &section);
      for (std::size_t i = 0, change = next; i < rest.size(); ++i) {
        if (change < last && changes_[change].entry == first + i) {
          builder.AddLines(textOf(change++));
        } else {
          builder.AddEntry(rest[i]);
        }
      }
      builder.Finish();
      InsertSections(sections_, index + 1, added);
      shift += static_cast<std::ptrdiff_t>(added.size());
    }
    next = last;
  }
  changes_.clear();
  pieces_.clear();
}

}  // namespace velmora
