#include "app/patch_check.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "ini/ini_text.h"
#include "platform/exceptions.h"

namespace velmora {
namespace {

bool IsPhpBlank(char c) { return c == ' ' || c == '\t'; }

// The byte-order mark PHP meets first in the file a save of `document` writes.
std::string MarkOf(const TCustomIniFile& document) {
  const TEncoding* encoding = document.TextEncoding();
  return document.WithBom() && encoding != nullptr ? encoding->Preamble() : std::string();
}

// Hands `text`, with `mark` ahead of it, to `reader` in pieces of whole lines, then ends it.
void ReadMarkedText(TPhpIniReader& reader, std::string_view mark, std::string_view text) {
  if (!mark.empty()) {
    // The mark and the first line go together, as a piece must hold whole lines.
    TLineCutter cutter(text);
    if (!cutter.Done()) cutter.Next();
    const std::size_t rest = static_cast<std::size_t>(cutter.Position() - text.data());
    reader.Read(std::string(mark).append(text.substr(0, rest)));
    text.remove_prefix(rest);
  }
  if (!text.empty()) reader.Read(text);
  reader.Finish();
}

// The name an entry of the settings PHP ends with belongs to: the part before '['.
std::string_view BaseName(std::string_view entry) { return entry.substr(0, entry.find('[')); }

// For the message of a refusal: the last line of the text that sets the entry `entry` of what PHP
// ends with: a name set globally (or an element of it, "name[key]"), or a name set for a path or
// host, filed under it ("/www[name]").
class TLineFinder final : public TPhpIniListener {
 public:
  explicit TLineFinder(std::string_view entry) : entry_(entry) {}
  void OnAssignment(const TPhpAssignment& assignment) override {
    if (assignment.scoped ? IsScopedEntry(assignment) : assignment.name == BaseName(entry_)) {
      line = assignment.firstLine;
    }
  }
  std::size_t line = 0;

 private:
  bool IsScopedEntry(const TPhpAssignment& assignment) const {
    std::string_view rest = entry_;
    if (!rest.starts_with(assignment.scope)) return false;
    rest.remove_prefix(assignment.scope.size());
    return rest.size() == assignment.name.size() + 2 && rest.front() == '[' && rest.back() == ']' &&
           rest.substr(1, assignment.name.size()) == assignment.name;
  }

  std::string_view entry_;
};

// The last line of `text`, read by `version` after `mark`, that sets `entry`; 0 when none does.
std::size_t LineSetting(std::string_view entry, std::string_view mark, std::string_view text,
                        TPhpVersion version) {
  TLineFinder finder(entry);
  TPhpIniReader reader(finder, TPhpVersions::Only(version));
  ReadMarkedText(reader, mark, text);
  return finder.line;
}

bool IsCertName(std::string_view name) {
  for (const TCertSetting& setting : kCertSettings) {
    if (NamesMatch(name, setting.key)) return true;
  }
  return false;
}

// The first entry in which two readings differ, certificate settings left out; empty when none.
std::string FirstDifference(const TPhpIniOutcome& before, const TPhpIniOutcome& after) {
  auto a = before.globals.begin();
  auto b = after.globals.begin();
  const auto skip = [](auto& it, const auto& end) {
    while (it != end && IsCertName(BaseName(it->first))) ++it;
  };
  for (;;) {
    skip(a, before.globals.end());
    skip(b, after.globals.end());
    if (a == before.globals.end() || b == after.globals.end()) break;
    if (a->first != b->first) return a->first < b->first ? a->first : b->first;
    if (a->second != b->second) return a->first;
    ++a;
    ++b;
  }
  if (a != before.globals.end()) return a->first;
  if (b != after.globals.end()) return b->first;
  return {};
}

// The exact value PHP reads for the last assignment of `statement` (whole lines) once a line end
// follows it; empty when it reads none, or the model cannot tell it exactly.
std::optional<std::string> ValueBeforeALineEnd(std::string_view statement) {
  class TLastValue final : public TPhpIniListener {
   public:
    void OnAssignment(const TPhpAssignment& assignment) override {
      value = assignment.exact ? std::optional<std::string>(assignment.value) : std::nullopt;
    }
    void OnProblem(const TPhpProblem&) override { failed = true; }
    std::optional<std::string> value;
    bool failed = false;
  } last;
  TPhpIniReader reader(last);
  reader.Read(std::string(statement).append("\n"));
  reader.Finish();
  return last.failed ? std::nullopt : last.value;
}

// The offset at which the 1-based line `number` of `text` starts (past its last: the end).
std::size_t LineStart(std::string_view text, std::size_t number) {
  TLineCutter cutter(text);
  for (std::size_t n = 1; n < number && !cutter.Done(); ++n) cutter.Next();
  return static_cast<std::size_t>(cutter.Position() - text.data());
}

// The 1-based number of the line of `text` that holds `offset`.
std::size_t LineNumberAt(std::string_view text, std::size_t offset) {
  std::size_t number = 1;
  for (TLineCutter cutter(text); !cutter.Done();) {
    const std::string_view line = cutter.Next();
    if (static_cast<std::size_t>(line.data() + line.size() - text.data()) >= offset) break;
    ++number;
  }
  return number;
}

// Where a setting PHP does not read after the change has no line of its own: the first value that
// runs over several lines, which the layout keeps as it stands and so may hold where the setting
// went (" (line 2 opens a value that runs on to line 9)"); empty when there is none.
std::string LongValueNote(const TTextReading& reading, std::string_view text) {
  std::optional<TVerbatimLines> first;
  for (const TVerbatimLines& lines : reading.multiLine) {
    if (!first || lines.begin < first->begin) first = lines;
  }
  for (const TPhpReadingOutline::TAssignment& assignment : reading.outline.assignments) {
    if (assignment.end == kNoOffset) continue;
    if (!first || assignment.line < first->begin) first = {assignment.line, assignment.end};
  }
  if (!first) return {};
  return " (line " + std::to_string(LineNumberAt(text, first->begin)) +
         " opens a value that runs on to line " + std::to_string(LineNumberAt(text, first->end)) +
         ")";
}

bool EndsWithLineEnd(std::string_view text) {
  return text.empty() || text.back() == '\n' || text.back() == '\r';
}

// Why the new text would make PHP warn of a syntax error at start-up when `oldText` does not. The
// cause is a last line without a line end (a bare word there, as `On`, is no error before the end
// of the file), which the layout ends.
std::string NewWarningRefusal(std::string_view oldText) {
  if (EndsWithLineEnd(oldText)) {
    return "PHP would warn of a syntax error at start-up after the change: the layout cannot keep "
           "the file as it stands";
  }
  return "line " + std::to_string(LineNumberAt(oldText, oldText.size())) +
         ", the last, has no line end; with the one the layout gives it, PHP would warn of a "
         "syntax error at start-up: the layout cannot keep it";
}

// The refusal for a text whose change the model cannot verify.
std::string UnverifiableRefusal(const TPhpProblem& problem) {
  if (problem.kind == TPhpProblem::TKind::NoStart) return problem.message;
  return problem.message + ", so the change cannot be verified";
}

}  // namespace

TLaidOutReading::TLaidOutReading(TPhpIniListener& listener, std::string_view text,
                                 std::size_t markLength)
    : listener_(listener), text_(text), markLength_(markLength) {
  const bool terminated = text.empty() || text.back() == '\n' || text.back() == '\r';
  if (terminated) return;
  std::size_t blanks = 0;
  while (blanks < text.size() && IsPhpBlank(text[text.size() - 1 - blanks])) ++blanks;
  unterminatedEnd_ = markLength + text.size();
  trailingBlanks_ = blanks;
}

void TLaidOutReading::OnAssignment(const TPhpAssignment& assignment) {
  if (assignment.end != unterminatedEnd_ || trailingBlanks_ == 0) {
    return listener_.OnAssignment(assignment);
  }
  TPhpAssignment laidOut = assignment;
  // Once laid out the line has a line end, and PHP reads the statement as it then stands: the
  // blanks after a bare part of the value go, those inside a quote stay, and after a closing
  // double quote or a comment there were none to keep.
  const std::size_t begin = assignment.begin > markLength_ ? assignment.begin - markLength_ : 0;
  const std::optional<std::string> value =
      assignment.exact ? ValueBeforeALineEnd(text_.substr(begin)) : std::nullopt;
  if (value) {
    laidOut.value = *value;
  } else {
    for (std::size_t n = 0;
         n < trailingBlanks_ && !laidOut.value.empty() && IsPhpBlank(laidOut.value.back()); ++n) {
      laidOut.value.remove_suffix(1);
    }
  }
  listener_.OnAssignment(laidOut);
}

TPhpIniOutcome ReadPhpIniAsLaidOut(std::string_view mark, std::string_view text,
                                   TPhpVersion version) {
  TPhpGlobals globals(TPhpVersions::Only(version));
  TLaidOutReading listener(globals, text, mark.size());
  TPhpIniReader reader(listener, TPhpVersions::Only(version));
  ReadMarkedText(reader, mark, text);
  return std::move(globals).TakeOutcome();
}

TPhpIniOutcomes ReadPhpIniAsLaidOutEveryVersion(std::string_view mark, std::string_view text) {
  TPhpEveryVersionGlobals globals;
  TLaidOutReading listener(globals, text, mark.size());
  TPhpIniReader reader(listener);
  ReadMarkedText(reader, mark, text);
  return std::move(globals).TakeOutcomes();
}

bool TSettingsDigest::IsPatched(const TPhpAssignment& assignment) {
  return !assignment.scoped && IsCertName(assignment.name);
}

void TSettingsDigest::Mix(std::uint64_t number) {
  // A multiply-and-fold mix of 64 bits: texts PHP reads differently collide about once in 2^64.
  state_ = (state_ ^ number) * 0x9e3779b97f4a7c15u;
  state_ ^= state_ >> 29;
}

void TSettingsDigest::Mix(std::string_view bytes) {
  Mix(bytes.size());
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    Mix(word);
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
  Mix(tail);
}

void TSettingsDigest::Add(const TPhpSection& section) {
  // Ordinary headers change nothing PHP reads; a scoping one files what follows under its scope.
  if (!section.scoping) return;
  Mix(std::uint64_t{'S'});
  Mix(section.name);
  Mix(section.scope);
  Mix(std::uint64_t{section.exact});
}

void TSettingsDigest::Add(const TPhpAssignment& assignment) {
  if (IsPatched(assignment)) return;
  Mix(std::uint64_t{'A'});
  Mix(assignment.name);
  Mix(assignment.value);
  Mix(std::uint64_t{assignment.exact} | std::uint64_t{assignment.scoped} << 1 |
      std::uint64_t{assignment.indexed} << 2 | std::uint64_t{assignment.keyExact} << 3);
  if (assignment.indexed) Mix(assignment.key);
  if (assignment.scoped) Mix(assignment.scope);
}

void TTextReader::OnSection(const TPhpSection& section) {
  if (!outlineEnded_ && section.scoping && reading_.outline.scopeStart == kNoOffset) {
    reading_.outline.scopeStart = Offset(section.begin);
  }
  if (section.line < section.lastLine) KeepLines(section.begin, section.end);
  alike_.digest.Add(section);
}

void TTextReader::OnAssignment(const TPhpAssignment& assignment) {
  const bool multiLine = assignment.firstLine < assignment.lastLine;
  bool placed = false;
  if (!assignment.scoped && !assignment.indexed) {
    for (std::size_t i = 0; i < kCertSettingCount; ++i) {
      if (assignment.name != kCertSettings[i].key) continue;
      // A value the model cannot tell is no path.
      alike_.certValues[i] =
          assignment.exact ? std::optional<std::string>(assignment.value) : std::nullopt;
      if (outlineEnded_) continue;
      // The placement keeps its lines, or replaces them with the new value.
      reading_.outline.assignments.push_back({kCertSettings[i].key, Offset(assignment.begin),
                                              multiLine ? Offset(assignment.end) : kNoOffset});
      lastCertLines_ = {assignment.firstLine, assignment.lastLine};
      placed = true;
    }
  } else if (!assignment.scoped) {
    // An array of a certificate setting's name is no path either.
    for (std::size_t i = 0; i < kCertSettingCount; ++i) {
      if (assignment.name == kCertSettings[i].key) alike_.certValues[i] = std::nullopt;
    }
  }
  if (multiLine && !placed) KeepLines(assignment.begin, assignment.end);
  alike_.digest.Add(assignment);
}

void TTextReader::OnProblem(const TPhpProblem& problem) {
  // The quote never closed lies in a certificate setting's value, which the patch replaces.
  std::vector<TPhpReadingOutline::TAssignment>& assignments = reading_.outline.assignments;
  if (!outlineEnded_ && problem.kind == TPhpProblem::TKind::UnclosedQuote && !assignments.empty() &&
      lastCertLines_.first <= problem.line && problem.line <= lastCertLines_.second) {
    assignments.back().end = kNoOffset;
    assignments.back().stopsReading = true;
  }
  if (problem.kind == TPhpProblem::TKind::QuoteRunsOn) return Meet(alike_, problem);
  const bool astray = problem.kind == TPhpProblem::TKind::SyntaxError ||
                      problem.kind == TPhpProblem::TKind::UnclosedQuote;
  if (astray && stopLine_ == 0) stopLine_ = problem.line;
  outlineEnded_ = true;
  if (problem.versions == stillReading_) {
    Meet(alike_, problem);
    return EndFor(problem.versions, alike_);
  }
  // Only some versions meet it: they end with what the others read on from.
  TVersionReading theirs = alike_;
  Meet(theirs, problem);
  EndFor(problem.versions, theirs);
}

void TTextReader::Meet(TVersionReading& reading, const TPhpProblem& problem) {
  if (!reading.problem) reading.problem = problem;
  const bool unverifiable =
      problem.kind == TPhpProblem::TKind::Unknown || problem.kind == TPhpProblem::TKind::NoStart;
  if (unverifiable && !reading.unverifiable) reading.unverifiable = problem;
  if (problem.warns) reading.warns = true;
}

void TTextReader::EndFor(TPhpVersions versions, const TVersionReading& reading) {
  for (std::size_t v = 0; v < kPhpVersionCount; ++v) {
    if (!versions.Has(static_cast<TPhpVersion>(v))) continue;
    reading_.versions[v] = reading;
    ended_[v] = true;
  }
  stillReading_ = stillReading_.Without(versions);
}

void TTextReader::KeepLines(std::size_t begin, std::size_t end) {
  reading_.multiLine.push_back({Offset(begin), Offset(end)});
}

TTextReading TTextReader::Take() && {
  for (std::size_t v = 0; v < kPhpVersionCount; ++v) {
    if (!ended_[v]) reading_.versions[v] = alike_;
  }
  return std::move(reading_);
}

TTextReading ReadBeforePatch(const TCustomIniFile& document) {
  const std::string mark = MarkOf(document);
  const std::string_view text = document.Text();
  TTextReader textReader(mark.size());
  TLaidOutReading listener(textReader, text, mark.size());
  TPhpIniReader reader(listener);
  ReadMarkedText(reader, mark, text);
  const std::size_t stopLine = textReader.StopLine();
  TTextReading reading = std::move(textReader).Take();
  // What PHP never read, it reads once the new values mend what stopped it: the lines after the
  // one that stopped it tell the rest.
  if (stopLine > 0) reading.outline.knownUntil = LineStart(text, stopLine + 1);
  return reading;
}

TPhpReadingCheck::TPhpReadingCheck(const TCustomIniFile& document, TTextReading before,
                                   std::string certValue)
    : document_(document),
      before_(std::move(before)),
      certValue_(std::move(certValue)),
      listener_(std::make_unique<TTextReader>(0)),
      reader_(std::make_unique<TPhpIniReader>(*listener_)) {}

TPhpReadingCheck::~TPhpReadingCheck() = default;

void TPhpReadingCheck::Read(std::string_view piece) {
  if (!started_ && piece.find_first_of("\r\n") == std::string_view::npos) {
    // The mark comes on its own; PHP meets it at the start of the first line.
    mark_.append(piece);
    return;
  }
  if (!started_ && !mark_.empty()) {
    reader_->Read(mark_ + std::string(piece));
  } else {
    reader_->Read(piece);
  }
  started_ = true;
}

void TPhpReadingCheck::Finish() {
  if (!started_ && !mark_.empty()) reader_->Read(mark_);
  reader_->Finish();
  const std::string refusal = Refusal(std::move(*listener_).Take());
  if (!refusal.empty()) throw ESaveRefused(refusal);
}

std::string TPhpReadingCheck::Refusal(const TTextReading& after) const {
  // Each version's reason. A problem that only some versions meet is the cause where versions
  // disagree, the one to fix, so the first such reason is named, else the first reason; then for
  // every version that shares it.
  std::array<std::string, kPhpVersionCount> reasons;
  std::string refusal;
  bool namesVersions = false;
  for (std::size_t v = 0; v < kPhpVersionCount; ++v) {
    bool names = false;
    reasons[v] = VersionRefusal(static_cast<TPhpVersion>(v), after.versions[v], names);
    if (reasons[v].empty() || (!refusal.empty() && (namesVersions || !names))) continue;
    refusal = reasons[v];
    namesVersions = names;
  }
  TPhpVersions sharing;
  for (std::size_t v = 0; v < kPhpVersionCount; ++v) {
    if (!refusal.empty() && reasons[v] == refusal) {
      sharing = sharing | TPhpVersions::Only(static_cast<TPhpVersion>(v));
    }
  }
  if (refusal.empty() || namesVersions || sharing == TPhpVersions::All()) return refusal;
  return "for " + sharing.Describe() + ", " + refusal;
}

std::string TPhpReadingCheck::VersionRefusal(TPhpVersion version, const TVersionReading& after,
                                             bool& namesVersions) const {
  const TVersionReading& before = before_.versions[static_cast<std::size_t>(version)];
  const auto named = [&namesVersions](const TPhpProblem& problem) {
    namesVersions = NamesItsVersions(problem);
    return problem.message;
  };
  if (before.unverifiable) {
    namesVersions = NamesItsVersions(*before.unverifiable);
    return UnverifiableRefusal(*before.unverifiable);
  }
  if (after.unverifiable) {
    // The problem's line is one of the new text; the user knows the lines of the old one.
    TPhpProblem moved = *after.unverifiable;
    const std::string newLine = "line " + std::to_string(moved.line);
    const std::size_t source = document_.SourceOfSavedLine(moved.line);
    const std::string oldLine =
        source == kNoOffset ? "a line the change adds"
                            : "line " + std::to_string(LineNumberAt(document_.Text(), source));
    if (moved.message.starts_with(newLine)) moved.message.replace(0, newLine.size(), oldLine);
    namesVersions = NamesItsVersions(moved);
    return "with the change, " + UnverifiableRefusal(moved);
  }
  // A syntax error PHP would warn of at every start-up, where it read the file without one. Where
  // the file leaves a quote open, which PHP reads silently and the new value's own quote may
  // close, that is the cause to name; so is a quote the file lets run on to a later line, unless
  // the last line, which the layout ends, is the cause.
  if (after.warns && !before.warns) {
    const std::string_view text = document_.Text();
    const TPhpProblem::TKind kind =
        before.problem ? before.problem->kind : TPhpProblem::TKind::Unknown;
    const bool quoteAstray = kind == TPhpProblem::TKind::UnclosedQuote ||
                             (kind == TPhpProblem::TKind::QuoteRunsOn && EndsWithLineEnd(text));
    return quoteAstray ? named(*before.problem) : NewWarningRefusal(text);
  }
  bool settingsRead = true;
  for (const std::optional<std::string>& value : after.certValues) {
    settingsRead = settingsRead && value == certValue_;
  }
  if (settingsRead && after.digest == before.digest) return {};

  const std::string mark = MarkOf(document_);
  if (!settingsRead) {
    if (before.problem) return named(*before.problem);
    for (std::size_t i = 0; i < kCertSettingCount; ++i) {
      if (after.certValues[i] == certValue_) continue;
      const std::string key(kCertSettings[i].key);
      // The line to look at: its value may run over several lines, which the layout keeps as
      // they stand.
      const std::size_t line = LineSetting(key, mark, document_.Text(), version);
      const std::string where = line > 0 ? " (line " + std::to_string(line) + " sets it)"
                                         : LongValueNote(before_, document_.Text());
      return "PHP would not read " + key + " as the bundle's path after the change" + where;
    }
  }
  // The fingerprints differ: compare what PHP ends with, which also tells the setting.
  const std::string difference =
      FirstDifference(ReadPhpIniAsLaidOut(mark, document_.Text(), version),
                      ReadPhpIni(document_.TextToSave(), version));
  if (difference.empty()) return {};
  if (before.problem) return named(*before.problem);
  const std::size_t line = LineSetting(difference, mark, document_.Text(), version);
  const std::string where = line > 0 ? "line " + std::to_string(line) + " sets " : std::string();
  return where + difference +
         ", which PHP would read differently after the change: the layout cannot keep it";
}

}  // namespace velmora
