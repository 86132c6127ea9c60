#include "app/cert_settings.h"

#include <algorithm>
#include <array>
#include <optional>

#include "ini/ini_walk.h"

namespace velmora {
namespace {

constexpr std::size_t kSettings = std::size(kCertSettings);

// True for a line whose reading by PHP the layout would change by trimming the blanks at its
// start: PHP takes spaces ahead of '[' as a name with an empty start (no header), and takes a bare
// on/off word as a name only after a space (else it is a syntax error).
bool TrimmingChangesPhpReading(std::string_view line) {
  if (line.empty() || line[0] != ' ') return false;
  const std::string_view t = TrimBlanks(line);
  if (!t.empty() && t[0] == '[') return true;
  const std::string_view name = TrimBlanks(t.substr(0, t.find_first_of("=[\t;")));
  for (std::string_view word : {"on", "off", "yes", "no", "true", "false", "none", "null"}) {
    if (NamesMatch(name, word)) return true;
  }
  return false;
}

// True for a line that is no header of the document but one PHP reads as a scoping header: a
// header with a comment after it, "[PATH=/www] ; note", or a quoted one, "[\"HOST=x\"]". Where the
// lines alone tell the scope, such a line starts it: settings placed after it would apply to that
// path or host only. A line with more after its ']' ("[PATH=/w]\"") may close a quoted value
// instead, and is taken for no header.
bool OpensAScope(std::string_view line) {
  std::string_view t = TrimBlanks(line);
  if (t.empty() || t[0] != '[') return false;
  t.remove_prefix(1);
  std::string_view name;
  if (!t.empty() && (t[0] == '"' || t[0] == '\'')) {
    const std::size_t close = t.find(t[0], 1);
    if (close == std::string_view::npos || close + 1 >= t.size() || t[close + 1] != ']') {
      return false;
    }
    name = t.substr(1, close - 1);
    t.remove_prefix(close + 2);
  } else {
    const std::size_t close = t.find(']');
    if (close == std::string_view::npos) return false;
    name = t.substr(0, close);
    t.remove_prefix(close + 1);
  }
  t = TrimBlanks(t);
  return (t.empty() || t[0] == ';') && IsScopingSectionName(name);
}

bool IsCertKey(std::string_view name) {
  for (const TCertSetting& setting : kCertSettings) {
    if (name == setting.key) return true;
  }
  return false;
}

// Where a setting goes, as the walk finds it.
struct TSettingSite {
  std::optional<TSectionRef> section;  // the first section of its name ahead of the scope
  std::optional<TEntryRef> entry;      // the first entry of its name in that section
  bool exact = false;                  // that entry's name is the key's own, letter for letter
  std::size_t sectionEnd = kNoOffset;  // the first line of the text after that section's lines
  bool inSection = false;              // the walk is in that section now
};

// One walk over the document that finds the site of every setting ahead of the scope, and, where
// no outline is given, the outline the lines give; and, all through, the lines to keep untrimmed.
class TSiteFinder final : public TDocumentVisitor {
 public:
  TSiteFinder(std::array<TSettingSite, kSettings>& sites, TPhpReadingOutline& outline,
              std::size_t findFrom, const std::vector<TVerbatimLines>& kept,
              std::vector<TVerbatimLines>& untrimmed)
      : sites_(sites), outline_(outline), findFrom_(findFrom), kept_(kept), untrimmed_(untrimmed) {}

  bool Section(const TWalkSection& section) override {
    KeepUntrimmedIfNeeded(section.ref.textOffset, section.line);
    if (pastScope_ || InsideAValue(section.ref.textOffset)) return true;
    for (TSettingSite& site : sites_) {
      if (site.inSection && section.ref.InText()) site.sectionEnd = section.ref.textOffset;
      site.inSection = false;
    }
    // From the scope on no setting goes anywhere, but the lines there are still laid out.
    if (section.ref.InText() && section.ref.textOffset >= outline_.scopeStart) {
      pastScope_ = true;
      return true;
    }
    if (Finds(section.ref.textOffset) && section.kind == TSectionKind::Header &&
        (IsScopingSectionName(section.name) || OpensAScope(section.line))) {
      outline_.scopeStart = section.ref.textOffset;
      pastScope_ = true;
      return true;
    }
    for (std::size_t i = 0; i < kSettings; ++i) {
      TSettingSite& site = sites_[i];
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
    if (pastScope_ || InsideAValue(entry.ref.textOffset)) return true;
    if (entry.ref.InText() && entry.ref.textOffset >= outline_.scopeStart) {
      ScopeWithinSection();
      return true;
    }
    const TIniFileKey& key = entry.entry;
    for (std::size_t i = 0; i < kSettings; ++i) {
      TSettingSite& site = sites_[i];
      if (site.inSection && !site.entry && NamesMatch(key.KeyName, kCertSettings[i].key)) {
        site.entry = entry.ref;
        site.exact = key.KeyName == kCertSettings[i].key;
      }
    }
    if (!Finds(entry.ref.textOffset)) return true;
    if (OpensAScope(entry.line)) {
      outline_.scopeStart = entry.ref.textOffset;
      ScopeWithinSection();
    } else if (!key.Loose && IsCertKey(key.KeyName)) {
      outline_.assignments.push_back({key.KeyName, entry.ref.textOffset});
    }
    return true;
  }

 private:
  // True for a line of the text from which the document's own lines tell the outline.
  bool Finds(std::size_t offset) const { return offset != kNoOffset && offset >= findFrom_; }

  // The scope begins at a line that is no header of the document ("[PATH=/x] ; note"), inside a
  // section. A key appended to that section goes ahead of that line: after it, it would land in
  // the scope.
  void ScopeWithinSection() {
    pastScope_ = true;
    for (TSettingSite& site : sites_) {
      if (!site.inSection) continue;
      site.inSection = false;
      site.sectionEnd = outline_.scopeStart;
    }
  }

  // True for a line of the text after the first line of a value (or header) that runs over
  // several lines: PHP reads it as part of that value, so a header or setting there is none.
  // The values kept as they stand are the document's kept runs; the certificate settings' own
  // are in the outline.
  bool InsideAValue(std::size_t offset) {
    if (offset == kNoOffset) return false;
    while (nextKept_ < kept_.size() && kept_[nextKept_].end <= offset) ++nextKept_;
    if (nextKept_ < kept_.size() && kept_[nextKept_].begin < offset) return true;
    return std::any_of(outline_.assignments.begin(), outline_.assignments.end(),
                       [offset](const TPhpReadingOutline::TAssignment& assignment) {
                         return assignment.end != kNoOffset && assignment.line < offset &&
                                offset < assignment.end;
                       });
  }

  void KeepUntrimmedIfNeeded(std::size_t offset, std::string_view line) {
    if (TrimmingChangesPhpReading(line)) untrimmed_.push_back({offset, offset + line.size()});
  }

  std::array<TSettingSite, kSettings>& sites_;
  TPhpReadingOutline& outline_;
  std::size_t findFrom_;  // the first offset where the lines tell the outline; kNoOffset: none
  const std::vector<TVerbatimLines>& kept_;  // the document's runs kept as they stand
  std::size_t nextKept_ = 0;                 // the first of them that may hold a line to come
  std::vector<TVerbatimLines>& untrimmed_;   // lines to keep as they stand
  bool pastScope_ = false;                   // the walk has reached the scope's first line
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

}  // namespace

bool IsScopingSectionName(std::string_view name) {
  return name.size() > 4 &&
         (NamesMatch(name.substr(0, 4), "PATH") || NamesMatch(name.substr(0, 4), "HOST"));
}

void PlaceCertSettings(TCustomIniFile& document, std::string_view value,
                       const TPhpReadingOutline* given) {
  std::array<TSettingSite, kSettings> sites;
  std::vector<std::size_t> set;  // the text lines that get the value
  TPhpReadingOutline outline = given != nullptr ? *given : TPhpReadingOutline{};
  std::vector<TVerbatimLines> untrimmed;
  TSiteFinder finder(sites, outline, given != nullptr ? outline.knownUntil : 0, document.KeptRuns(),
                     untrimmed);
  document.Walk(finder);

  for (std::size_t i = 0; i < kSettings; ++i) {
    const TCertSetting& setting = kCertSettings[i];
    TSettingSite& site = sites[i];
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
      continue;
    }
    document.SetEntryValue(*site.entry, value);
    if (site.entry->InText()) set.push_back(site.entry->textOffset);
    // PHP never reads a name in other letters; it reads the exact key added beside it.
    if (!site.exact && !overridden) {
      document.AppendEntry(*site.section, setting.key, value, aheadOf);
    }
  }
  const std::vector<TVerbatimLines> leftOut = KeepOrReplaceLongValues(document, outline, set);
  // A line kept untrimmed among those of an old value left out goes with them.
  for (const TVerbatimLines& lines : untrimmed) {
    const bool gone = std::any_of(leftOut.begin(), leftOut.end(), [&](const TVerbatimLines& run) {
      return lines.begin < run.end && run.begin < lines.end;
    });
    if (!gone) document.KeepVerbatim(lines);
  }
}

}  // namespace velmora
