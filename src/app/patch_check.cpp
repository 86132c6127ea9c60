#include "app/patch_check.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ini/ini_text.h"
#include "platform/exceptions.h"

namespace velmora {
namespace {

constexpr std::size_t kSettings = std::size(kCertSettings);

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

// A problem after which nothing can be verified: the model does not know what PHP reads from
// there, or PHP does not start at all.
bool IsUnverifiable(const TPhpProblem& problem) {
  return problem.kind == TPhpProblem::Kind::Unknown || problem.kind == TPhpProblem::Kind::NoStart;
}

// Collects the survey of the text before the patch.
class TSurveyListener final : public TPhpIniListener {
 public:
  TSurveyListener(TPhpReadingSurvey& survey, std::size_t markLength)
      : survey_(survey), markLength_(markLength) {}

  void OnSection(const TPhpSection& section) override {
    if (section.scoping && survey_.outline.scopeStart == kNoOffset) {
      survey_.outline.scopeStart = Offset(section.begin);
    }
    if (section.line < section.lastLine) KeepLines(section.begin, section.end);
    survey_.digest.Add(section);
  }

  void OnAssignment(const TPhpAssignment& assignment) override {
    const bool multiLine = assignment.firstLine < assignment.lastLine;
    bool placed = false;
    if (!assignment.scoped && !assignment.indexed) {
      for (const TCertSetting& setting : kCertSettings) {
        if (assignment.name != setting.key) continue;
        // The placement keeps its lines, or replaces them with the new value.
        survey_.outline.assignments.push_back({setting.key, Offset(assignment.begin),
                                               multiLine ? Offset(assignment.end) : kNoOffset});
        lastCertLines_ = {assignment.firstLine, assignment.lastLine};
        placed = true;
      }
    }
    if (multiLine && !placed) KeepLines(assignment.begin, assignment.end);
    survey_.digest.Add(assignment);
  }

  void OnProblem(const TPhpProblem& problem) override {
    if (!survey_.problem) survey_.problem = problem;
    if (IsUnverifiable(problem) && !survey_.unverifiable) survey_.unverifiable = problem;
    const bool stops = problem.kind == TPhpProblem::Kind::SyntaxError ||
                       problem.kind == TPhpProblem::Kind::UnclosedQuote;
    if (stops && stopLine == 0) stopLine = problem.line;
    // The quote never closed lies in a certificate setting's value, which the patch replaces.
    std::vector<TPhpReadingOutline::TAssignment>& assignments = survey_.outline.assignments;
    if (problem.kind == TPhpProblem::Kind::UnclosedQuote && !assignments.empty() &&
        lastCertLines_.first <= problem.line && problem.line <= lastCertLines_.second) {
      assignments.back().end = kNoOffset;
      assignments.back().stopsReading = true;
    }
    if (problem.warns) survey_.warns = true;
  }

  std::size_t stopLine = 0;  // the line after which PHP reads nothing; 0: none

 private:
  // An offset of the text read (the mark first) as an offset of the document's text.
  std::size_t Offset(std::size_t read) const { return read > markLength_ ? read - markLength_ : 0; }

  void KeepLines(std::size_t begin, std::size_t end) {
    survey_.multiLine.push_back({Offset(begin), Offset(end)});
  }

  TPhpReadingSurvey& survey_;
  std::size_t markLength_;
  std::pair<std::size_t, std::size_t> lastCertLines_;  // those of the last certificate setting
};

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

// The last line of `text`, read after `mark`, that sets `entry`; 0 when none does.
std::size_t LineSetting(std::string_view entry, std::string_view mark, std::string_view text) {
  TLineFinder finder(entry);
  TPhpIniReader reader(finder);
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
std::string LongValueNote(const TPhpReadingSurvey& survey, std::string_view text) {
  std::optional<TVerbatimLines> first;
  for (const TVerbatimLines& lines : survey.multiLine) {
    if (!first || lines.begin < first->begin) first = lines;
  }
  for (const TPhpReadingOutline::TAssignment& assignment : survey.outline.assignments) {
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
  if (problem.kind == TPhpProblem::Kind::NoStart) return problem.message;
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

TPhpIniOutcome ReadPhpIniAsLaidOut(std::string_view mark, std::string_view text) {
  TPhpGlobals globals;
  TLaidOutReading listener(globals, text, mark.size());
  TPhpIniReader reader(listener);
  ReadMarkedText(reader, mark, text);
  return std::move(globals).TakeOutcome();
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

TPhpReadingSurvey SurveyPhpReading(const TCustomIniFile& document) {
  TPhpReadingSurvey survey;
  const std::string mark = MarkOf(document);
  const std::string_view text = document.Text();
  TSurveyListener surveyListener(survey, mark.size());
  TLaidOutReading listener(surveyListener, text, mark.size());
  TPhpIniReader reader(listener);
  ReadMarkedText(reader, mark, text);
  // What PHP never read, it reads once the new values mend what stopped it: the lines after the
  // one that stopped it tell the rest.
  if (surveyListener.stopLine > 0) {
    survey.outline.knownUntil = LineStart(text, surveyListener.stopLine + 1);
  }
  return survey;
}

// What PHP reads of the new text: the fingerprint, and the certificate settings' final values.
class TPhpReadingCheck::TListener final : public TPhpIniListener {
 public:
  void OnSection(const TPhpSection& section) override { digest.Add(section); }

  void OnAssignment(const TPhpAssignment& assignment) override {
    digest.Add(assignment);
    if (assignment.scoped) return;
    for (std::size_t i = 0; i < kSettings; ++i) {
      if (assignment.name != kCertSettings[i].key) continue;
      // An array, or a value the model cannot tell, is no path.
      const bool plain = !assignment.indexed && assignment.exact;
      values[i] = plain ? std::optional<std::string>(assignment.value) : std::nullopt;
    }
  }

  void OnProblem(const TPhpProblem& problem) override {
    if (IsUnverifiable(problem) && !unverifiable) unverifiable = problem;
    if (problem.warns) warns = true;
  }

  TSettingsDigest digest;
  std::array<std::optional<std::string>, kSettings> values;
  std::optional<TPhpProblem> unverifiable;  // as in TPhpReadingSurvey, in the new text
  bool warns = false;
};

TPhpReadingCheck::TPhpReadingCheck(const TCustomIniFile& document, TPhpReadingSurvey survey,
                                   std::string certValue)
    : document_(document),
      survey_(std::move(survey)),
      certValue_(std::move(certValue)),
      listener_(std::make_unique<TListener>()),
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
  const std::string refusal = Refusal();
  if (!refusal.empty()) throw ESaveRefused(refusal);
}

std::string TPhpReadingCheck::Refusal() const {
  if (survey_.unverifiable) return UnverifiableRefusal(*survey_.unverifiable);
  if (listener_->unverifiable) {
    // The problem's line is one of the new text; the user knows the lines of the old one.
    const TPhpProblem& problem = *listener_->unverifiable;
    const std::string newLine = "line " + std::to_string(problem.line);
    const std::size_t source = document_.SourceOfSavedLine(problem.line);
    const std::string oldLine =
        source == kNoOffset ? "a line the change adds"
                            : "line " + std::to_string(LineNumberAt(document_.Text(), source));
    TPhpProblem moved = problem;
    if (moved.message.starts_with(newLine)) moved.message.replace(0, newLine.size(), oldLine);
    return "with the change, " + UnverifiableRefusal(moved);
  }
  // A syntax error PHP would warn of at every start-up, where it read the file without one. Where
  // the file leaves a quote open, which PHP reads silently and the new value's own quote may
  // close, that is the cause to name; so is a quote the file lets run on to a later line, unless
  // the last line, which the layout ends, is the cause.
  if (listener_->warns && !survey_.warns) {
    const std::string_view text = document_.Text();
    const TPhpProblem::Kind kind =
        survey_.problem ? survey_.problem->kind : TPhpProblem::Kind::Unknown;
    const bool quoteAstray = kind == TPhpProblem::Kind::UnclosedQuote ||
                             (kind == TPhpProblem::Kind::QuoteRunsOn && EndsWithLineEnd(text));
    return quoteAstray ? survey_.problem->message : NewWarningRefusal(text);
  }
  bool settingsRead = true;
  for (const std::optional<std::string>& value : listener_->values) {
    settingsRead = settingsRead && value == certValue_;
  }
  if (settingsRead && listener_->digest == survey_.digest) return {};

  const std::string mark = MarkOf(document_);
  if (!settingsRead) {
    if (survey_.problem) return survey_.problem->message;
    for (std::size_t i = 0; i < kSettings; ++i) {
      if (listener_->values[i] == certValue_) continue;
      const std::string key(kCertSettings[i].key);
      // The line to look at: its value may run over several lines, which the layout keeps as
      // they stand.
      const std::size_t line = LineSetting(key, mark, document_.Text());
      const std::string where = line > 0 ? " (line " + std::to_string(line) + " sets it)"
                                         : LongValueNote(survey_, document_.Text());
      return "PHP would not read " + key + " as the bundle's path after the change" + where;
    }
  }
  // The fingerprints differ: compare what PHP ends with, which also tells the setting.
  const std::string difference = FirstDifference(ReadPhpIniAsLaidOut(mark, document_.Text()),
                                                 ReadPhpIni(document_.TextToSave()));
  if (difference.empty()) return {};
  if (survey_.problem) return survey_.problem->message;
  const std::size_t line = LineSetting(difference, mark, document_.Text());
  const std::string where = line > 0 ? "line " + std::to_string(line) + " sets " : std::string();
  return where + difference +
         ", which PHP would read differently after the change: the layout cannot keep it";
}

}  // namespace velmora
