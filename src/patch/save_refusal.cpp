#include "patch/save_refusal.h"

#include <array>
#include <optional>
#include <utility>

#include "patch/laid_out_reading.h"
#include "patch/marked_text.h"
#include "php/php_globals.h"

namespace velmora {
namespace {

// What a user does where nothing in the file can be pointed at.
constexpr std::string_view kSetTheBundlePathByHand =
    "set curl.cainfo and openssl.cafile to the bundle's path by hand";

// The name an entry of the settings PHP ends with belongs to: the part before '['.
std::string_view BaseName(std::string_view entry) { return entry.substr(0, entry.find('[')); }

// For the words of a refusal: the lines of the last assignment of the text that sets the entry
// `entry` of what PHP ends with: a name set globally (or an element of it, "name[key]"), or a name
// set for a path or host, filed under it ("/www[name]").
class TLineFinder final : public TPhpIniListener {
 public:
  explicit TLineFinder(std::string_view entry) : entry_(entry) {}
  void OnAssignment(const TPhpAssignment& assignment) override {
    if (assignment.scoped ? IsScopedEntry(assignment) : assignment.name == BaseName(entry_)) {
      line = assignment.firstLine;
      lastLine = assignment.lastLine;
    }
  }
  std::size_t line = 0;
  std::size_t lastLine = 0;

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

// The lines of the old text, read by `version`, of the last assignment that sets `entry` (the
// first and the last); 0 when none does.
std::pair<std::size_t, std::size_t> LinesSetting(std::string_view entry, const TRefusalTexts& texts,
                                                 TPhpVersion version) {
  TLineFinder finder(entry);
  TPhpIniReader reader(finder, TPhpVersions::Only(version));
  ReadMarkedText(reader, texts.Mark(), texts.OldText());
  return {finder.line, finder.lastLine};
}

// The first entry in which two readings differ, certificate settings left out; empty when none.
std::string FirstDifference(const TPhpIniOutcome& before, const TPhpIniOutcome& after) {
  auto a = before.globals.begin();
  auto b = after.globals.begin();
  const auto skip = [](auto& it, const auto& end) {
    while (it != end && IsCertSettingName(BaseName(it->first), TNameMatch::AnyCase)) ++it;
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

std::string LineWords(std::size_t number) { return "line " + std::to_string(number); }

// Where a setting PHP does not read after the change has no line of its own: the first value that
// runs over several lines, which is kept as it stands and so may hold where the setting went
// (": line 2 opens a value that runs on to line 9; ..."); empty when there is none.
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
  const std::string opening = LineWords(LineNumberAt(text, first->begin));
  return ": " + opening + " opens a value that runs on to " +
         LineWords(LineNumberAt(text, first->end)) + "; close its quote on " + opening +
         ", or end it there";
}

bool EndsWithLineEnd(std::string_view text) {
  return text.empty() || text.back() == '\n' || text.back() == '\r';
}

// The words of a last line without a line end that PHP reads without complaint, and with one
// (which the saved file gives it) as a syntax error.
std::string LastLineRefusal(std::string_view oldText) {
  const std::string line = LineWords(LineNumberAt(oldText, oldText.size()));
  return line + ", the last, has no line end, and with one PHP reads a syntax error there; end " +
         line + " with a line end and mend what PHP then warns of, or remove the line";
}

// The refusal for a text whose change the model cannot verify.
std::string UnverifiableRefusal(const TPhpProblem& problem) {
  if (problem.kind == TPhpProblem::TKind::NoStart) return problem.message;
  return problem.message + ", so the change cannot be verified";
}

// One version's reason, and whether it already names the versions it holds for.
struct TReason {
  std::string words;
  bool namesVersions = false;

  static TReason Of(const TPhpProblem& problem) {
    return {problem.message, NamesItsVersions(problem)};
  }
};

// The reason one version of PHP refuses, from its readings of the two texts.
class TVersionVerdict {
 public:
  TVersionVerdict(TPhpVersion version, const TTextReading& before, const TTextReading& after,
                  std::string_view certValue, const TRefusalTexts& texts)
      : version_(version),
        before_(before.versions[static_cast<std::size_t>(version)]),
        after_(after.versions[static_cast<std::size_t>(version)]),
        beforeReading_(before),
        certValue_(certValue),
        texts_(texts) {}

  TReason Reason() const {
    if (before_.unverifiable) {
      return {UnverifiableRefusal(*before_.unverifiable), NamesItsVersions(*before_.unverifiable)};
    }
    if (after_.unverifiable) return UnverifiableAfter(*after_.unverifiable);
    if (after_.warns && !before_.warns) return NewWarning();
    if (!SettingsRead()) return SettingNotRead();
    if (after_.digest == before_.digest) return {};
    return Difference();
  }

 private:
  // The problem's line is one of the new text; the user knows the lines of the old one.
  TReason UnverifiableAfter(TPhpProblem problem) const {
    TReason reason = Moved(problem);
    problem.message = std::move(reason.words);
    reason.words = "with the change, " + UnverifiableRefusal(problem);
    return reason;
  }

  // A problem of the new text, in the lines of the old one.
  TReason Moved(TPhpProblem moved) const {
    const std::string newLine = LineWords(moved.line);
    const std::size_t source = texts_.OldLineOf(moved.line);
    const std::string oldLine = source == kNoOffset
                                    ? std::string("a line the change adds")
                                    : LineWords(LineNumberAt(texts_.OldText(), source));
    if (moved.message.starts_with(newLine)) moved.message.replace(0, newLine.size(), oldLine);
    return {moved.message, NamesItsVersions(moved)};
  }

  // A syntax error PHP would warn of at every start-up, where it read the file without one. Where
  // the file leaves a quote open, which PHP reads silently and the new value's own quote may
  // close, that is the cause to name; so is a quote the file lets run on to a later line, unless
  // the last line, which the saved file ends, is the cause. Otherwise the new text's own error,
  // at the line of the old one it stands for.
  TReason NewWarning() const {
    const std::string_view text = texts_.OldText();
    const TPhpProblem::TKind kind =
        before_.problem ? before_.problem->kind : TPhpProblem::TKind::Unknown;
    const bool quoteAstray = kind == TPhpProblem::TKind::UnclosedQuote ||
                             (kind == TPhpProblem::TKind::QuoteRunsOn && EndsWithLineEnd(text));
    if (quoteAstray) return TReason::Of(*before_.problem);
    if (!EndsWithLineEnd(text)) return {LastLineRefusal(text)};
    if (!after_.problem) return {"with the change, PHP would warn of a syntax error at start-up"};
    TReason reason = Moved(*after_.problem);
    reason.words.insert(0, "with the change, ");
    return reason;
  }

  bool SettingsRead() const {
    for (const std::optional<std::string>& value : after_.certValues) {
      if (value != certValue_) return false;
    }
    return true;
  }

  TReason SettingNotRead() const {
    if (before_.problem) return TReason::Of(*before_.problem);
    for (std::size_t i = 0; i < kCertSettingCount; ++i) {
      if (after_.certValues[i] == certValue_) continue;
      const std::string key(kCertSettings[i].key);
      // The line to look at: its value may run over several lines, which the layout keeps as
      // they stand.
      const auto [line, lastLine] = LinesSetting(key, texts_, version_);
      const std::string unread = "PHP would not read " + key + " as the bundle's path";
      if (line > 0 && line < lastLine) {
        return {LineWords(line) + " sets " + key + " to a value PHP runs on to " +
                LineWords(lastLine) +
                ", which PHP would not read as the bundle's path after the "
                "change; close its quote on " +
                LineWords(line) + ", or end the value there"};
      }
      if (line > 0) {
        return {LineWords(line) + " sets " + key +
                ", which PHP would not read as the bundle's path after the change; " +
                std::string(kSetTheBundlePathByHand)};
      }
      const std::string note = LongValueNote(beforeReading_, texts_.OldText());
      if (!note.empty()) return {unread + " after the change" + note};
      return {unread + " after the change; " + std::string(kSetTheBundlePathByHand)};
    }
    return {};
  }

  // The fingerprints differ: compare what PHP ends with, which also tells the setting.
  TReason Difference() const {
    const std::string difference =
        FirstDifference(ReadPhpIniAsLaidOut(texts_.Mark(), texts_.OldText(), version_),
                        ReadPhpIni(texts_.NewText(), version_));
    if (difference.empty()) return {};
    if (before_.problem) return TReason::Of(*before_.problem);
    const std::size_t line = LinesSetting(difference, texts_, version_).first;
    if (line == 0) {
      return {"after the change PHP would read a setting " + difference +
              ", which no line of the file sets now; " + std::string(kSetTheBundlePathByHand)};
    }
    return {LineWords(line) + " sets " + difference +
            ", which PHP would read differently once the file is rewritten; put its value in "
            "double quotes"};
  }

  TPhpVersion version_;
  const TVersionReading& before_;
  const TVersionReading& after_;
  const TTextReading& beforeReading_;
  std::string_view certValue_;
  const TRefusalTexts& texts_;
};

}  // namespace

std::string Refusal(const TTextReading& before, const TTextReading& after,
                    std::string_view certValue, const TRefusalTexts& texts) {
  // Each version's reason. A problem that only some versions meet is the cause where versions
  // disagree, the one to fix, so the first such reason is named, else the first reason; then for
  // every version that shares it.
  std::array<std::string, kPhpVersionCount> reasons;
  TReason refusal;
  for (std::size_t v = 0; v < kPhpVersionCount; ++v) {
    TReason reason =
        TVersionVerdict(static_cast<TPhpVersion>(v), before, after, certValue, texts).Reason();
    reasons[v] = reason.words;
    if (reason.words.empty() ||
        (!refusal.words.empty() && (refusal.namesVersions || !reason.namesVersions))) {
      continue;
    }
    refusal = std::move(reason);
  }
  if (refusal.words.empty() || refusal.namesVersions) return refusal.words;
  TPhpVersions sharing;
  for (std::size_t v = 0; v < kPhpVersionCount; ++v) {
    if (reasons[v] == refusal.words)
      sharing = sharing | TPhpVersions::Only(static_cast<TPhpVersion>(v));
  }
  if (sharing == TPhpVersions::All()) return refusal.words;
  return "for " + sharing.Describe() + ", " + refusal.words;
}

}  // namespace velmora
