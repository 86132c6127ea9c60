#include "patch/cert_placement.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "ini/ini_walk.h"
#include "patch/cert_settings.h"
#include "php/php_line_shape.h"

namespace velmora {
namespace {

// True for a line whose reading by PHP the layout would change by trimming the blanks at its
// start or at its end.
bool TrimmingChangesPhpReading(std::string_view line) {
  return (!line.empty() && line[0] == ' ' && PhpReadsOtherwiseAfterASpace(TrimBlanks(line))) ||
         PhpReadsOtherwiseWithoutEndBlanks(line);
}

// The last line of the text where it has no line end, which the layout gives it, and the value
// that keeps PHP's reading of it then.
struct TLastLine {
  TEntryRef entry;
  std::string value;
};

// Where a setting goes, as the walk finds it.
struct TSettingSite {
  std::optional<TSectionRef> section;  // the first section of its name ahead of the scope
  std::optional<TEntryRef> entry;      // the first entry of its name in that section
  bool exact = false;                  // that entry's name is the key's own, letter for letter
  std::size_t sectionEnd = kNoOffset;  // the first line of the text after that section's lines
  bool inSection = false;              // the walk is in that section now
};

// One walk over the document that finds the site of every setting ahead of the scope and, all
// through, the lines to keep untrimmed.
class TSiteFinder final : public TDocumentVisitor {
 public:
  TSiteFinder(const TCustomIniFile& document, const TPhpReadingOutline& outline)
      : outline_(outline), text_(document.Text()), insideAValue_(document.KeptRuns(), outline) {}

  std::array<TSettingSite, kCertSettingCount> sites;
  std::vector<TVerbatimLines> untrimmed;  // lines to keep as they stand
  std::optional<TLastLine> lastLine;      // a last line to write otherwise

  bool Section(const TWalkSection& section) override {
    KeepUntrimmedIfNeeded(section.ref.textOffset, section.line);
    if (pastScope_ || insideAValue_.Holds(section.ref.textOffset)) return true;
    for (TSettingSite& site : sites) {
      if (site.inSection && section.ref.InText()) site.sectionEnd = section.ref.textOffset;
      site.inSection = false;
    }
    // From the scope on no setting goes anywhere, but the lines there are still laid out.
    if (section.ref.InText() && section.ref.textOffset >= outline_.scopeStart) {
      pastScope_ = true;
      return true;
    }
    for (std::size_t i = 0; i < kCertSettingCount; ++i) {
      TSettingSite& site = sites[i];
      if (!site.section && section.kind == TSectionKind::Header &&
          NamesMatch(section.name, kCertSettings[i].section)) {
        site.section = section.ref;
        site.inSection = true;
      }
    }
    return true;
  }

  bool Entry(const TWalkEntry& entry) override {
    KeepUntrimmedIfNeeded(entry.ref.textOffset, entry.line);
    if (insideAValue_.Holds(entry.ref.textOffset)) return true;
    NoteLastLine(entry);
    if (pastScope_) return true;
    if (entry.ref.InText() && entry.ref.textOffset >= outline_.scopeStart) {
      ScopeWithinSection();
      return true;
    }
    for (std::size_t i = 0; i < kCertSettingCount; ++i) {
      TSettingSite& site = sites[i];
      if (site.inSection && !site.entry && NamesMatch(entry.entry.KeyName, kCertSettings[i].key)) {
        site.entry = entry.ref;
        site.exact = entry.entry.KeyName == kCertSettings[i].key;
      }
    }
    return true;
  }

 private:
  // The scope begins at a line that is no header of the document ("[PATH=/x] ; note"), inside a
  // section. A key appended to that section goes ahead of that line: after it, it would land in
  // the scope.
  void ScopeWithinSection() {
    pastScope_ = true;
    for (TSettingSite& site : sites) {
      if (!site.inSection) continue;
      site.inSection = false;
      site.sectionEnd = outline_.scopeStart;
    }
  }

  // A last line without a line end that PHP would read otherwise with one: a bare On alone gets a
  // space ahead of it, and a value loses the '$' PHP drops at the end of the text.
  void NoteLastLine(const TWalkEntry& entry) {
    const std::size_t offset = entry.ref.textOffset;
    if (!entry.ref.InText() || offset + entry.line.size() != text_.size()) return;
    if (TrimmingChangesPhpReading(entry.line)) return;  // kept as it stands
    const std::string_view value = entry.entry.KeyValue;
    switch (PhpLastLineNeed(entry.line)) {
      case TPhpLastLineNeed::SpaceAhead:
        // Appended, not "+": GCC 12 warns of a false overlap in the operator's copy.
        if (entry.entry.Loose) lastLine = {entry.ref, std::string(" ").append(value)};
        break;
      case TPhpLastLineNeed::FinalDollarDropped: {
        // Without the '$', a blank or control byte before it would end the value, which the
        // layout trims when the line is read again, and a line from '[' to a ']' before it would
        // read again as a header: left to the check then.
        const std::string_view kept = value.substr(0, value.size() - 1);
        const bool header = TrimBlanks(entry.line).starts_with('[') && kept.ends_with(']');
        if (!entry.entry.Loose && value.ends_with('$') && !header &&
            (kept.empty() || static_cast<unsigned char>(kept.back()) > 0x20)) {
          lastLine = {entry.ref, std::string(kept)};
        }
        break;
      }
      case TPhpLastLineNeed::Nothing:
        break;
    }
  }

  void KeepUntrimmedIfNeeded(std::size_t offset, std::string_view line) {
    if (TrimmingChangesPhpReading(line)) untrimmed.push_back({offset, offset + line.size()});
  }

  const TPhpReadingOutline& outline_;
  std::string_view text_;
  TLinesInsideValues insideAValue_;
  bool pastScope_ = false;  // the walk has reached the scope's first line
};

// The offset at which the line after the one starting at `line` starts.
std::size_t NextLine(std::string_view text, std::size_t line) {
  TLineCutter cutter(text.substr(line));
  if (!cutter.Done()) cutter.Next();
  return static_cast<std::size_t>(cutter.Position() - text.data());
}

// True when the lines of `text` hold nothing a user may have meant as lines of their own: no
// comment, header, loose '#' note or setting, only pieces of a value (a path cut by a line end).
bool HoldsOnlyPiecesOfAValue(std::string_view text) {
  for (TLineCutter cutter(text); !cutter.Done();) {
    const std::string_view line = TrimBlanks(cutter.Next());
    if (line.find('=') != std::string_view::npos) return false;
    if (!line.empty() && (line[0] == ';' || line[0] == '[' || line[0] == '#')) return false;
  }
  return true;
}

// An assignment whose value runs over several lines keeps them as they stand, line ends included,
// where it keeps its value: PHP reads them as part of it. Where it gets the new value and its later
// lines are only pieces of the old value, they are left out, and its first line, laid out, holds
// the whole assignment. A quote that swallows lines meant as comments, headers or settings keeps
// them: the check then tells the user which line runs on.
// Returns the runs left out.
std::vector<TVerbatimLines> KeepOrReplaceLongValues(TCustomIniFile& document,
                                                    const TPhpReadingOutline& outline,
                                                    const std::vector<std::size_t>& set) {
  const std::string_view text = document.Text();
  std::vector<TVerbatimLines> leftOut;
  for (const TPhpReadingOutline::TAssignment& assignment : outline.assignments) {
    if (assignment.end == kNoOffset) continue;
    const TVerbatimLines whole{assignment.line, assignment.end};
    const bool replaced = std::find(set.begin(), set.end(), assignment.line) != set.end();
    const TVerbatimLines rest{NextLine(text, assignment.line), assignment.end};
    if (replaced && rest.begin < rest.end &&
        HoldsOnlyPiecesOfAValue(text.substr(rest.begin, rest.end - rest.begin)) &&
        document.LeaveOut(rest)) {
      leftOut.push_back(rest);
    } else {
      document.KeepVerbatim(whole);
    }
  }
  return leftOut;
}

// Sets one setting at its site and at every assignment of its exact name PHP reads after it, and
// adds the exact key where PHP would read none. Notes in `set` the text lines that get the value.
void PlaceSetting(TCustomIniFile& document, const TCertSetting& setting, TSettingSite& site,
                  const TPhpReadingOutline& outline, std::string_view value,
                  std::vector<std::size_t>& set) {
  if (!site.section) site.section = document.AddSection(setting.section, outline.scopeStart);
  // Lines from here on come after the setting: after the entry found, else after the section's
  // last line, where the key is added (an added section stands right ahead of the scope).
  const std::size_t later = site.entry && site.entry->InText() ? site.entry->textOffset + 1
                            : site.section->InText()           ? site.sectionEnd
                                                               : outline.scopeStart;
  bool overridden = false;
  for (const TPhpReadingOutline::TAssignment& assignment : outline.assignments) {
    if (assignment.name != setting.key) continue;
    if (assignment.line < later && !assignment.stopsReading) continue;
    document.SetEntryValue(TEntryRef{assignment.line, {}, kNoOffset}, value);
    set.push_back(assignment.line);
    overridden = overridden || assignment.line >= later;
  }
  // A key added to a section goes ahead of the line that ends it: its next header, or the line
  // where the scope begins among its lines.
  const std::size_t aheadOf = site.sectionEnd;
  if (!site.entry) {
    document.AppendEntry(*site.section, setting.key, value, aheadOf);
    return;
  }
  document.SetEntryValue(*site.entry, value);
  if (site.entry->InText()) set.push_back(site.entry->textOffset);
  // PHP never reads a name in other letters; it reads the exact key added beside it.
  if (!site.exact && !overridden) document.AppendEntry(*site.section, setting.key, value, aheadOf);
}

}  // namespace

void PlaceCertSettings(TCustomIniFile& document, std::string_view value,
                       const TPhpReadingOutline& outline) {
  TSiteFinder finder(document, outline);
  document.Walk(finder);
  std::vector<std::size_t> set;  // the text lines that get the value
  for (std::size_t i = 0; i < kCertSettingCount; ++i) {
    PlaceSetting(document, kCertSettings[i], finder.sites[i], outline, value, set);
  }
  const std::optional<TLastLine>& last = finder.lastLine;
  if (last && std::find(set.begin(), set.end(), last->entry.textOffset) == set.end()) {
    document.SetEntryValue(last->entry, last->value);
  }
  const std::vector<TVerbatimLines> leftOut = KeepOrReplaceLongValues(document, outline, set);
  // A line kept untrimmed among those of an old value left out goes with them.
  for (const TVerbatimLines& lines : finder.untrimmed) {
    const bool gone = std::any_of(leftOut.begin(), leftOut.end(), [&](const TVerbatimLines& run) {
      return lines.begin < run.end && run.begin < lines.end;
    });
    if (!gone) document.KeepVerbatim(lines);
  }
}

}  // namespace velmora
