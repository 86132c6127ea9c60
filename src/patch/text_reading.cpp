#include "patch/text_reading.h"

#include "patch/laid_out_reading.h"
#include "patch/marked_text.h"

namespace velmora {

void TTextReader::OnSection(const TPhpSection& section) {
  if (!outlineEnded_ && section.scoping && outline_.scopeStart == kNoOffset) {
    outline_.scopeStart = Offset(section.begin);
  }
  if (section.line < section.lastLine) KeepLines(section.begin, section.end);
  versions_.Alike().digest.Add(section);
}

void TTextReader::OnAssignment(const TPhpAssignment& assignment) {
  const bool multiLine = assignment.firstLine < assignment.lastLine;
  bool placed = false;
  const std::size_t setting =
      assignment.scoped ? kCertSettingCount : CertSettingOf(assignment.name, TNameMatch::Exact);
  if (setting != kCertSettingCount) {
    NoteCertValue(assignment, setting);
    if (!assignment.indexed && !outlineEnded_) {
      // The placement keeps its lines, or replaces them with the new value.
      outline_.assignments.push_back({kCertSettings[setting].key, Offset(assignment.begin),
                                      multiLine ? Offset(assignment.end) : kNoOffset});
      lastCertLines_ = {assignment.firstLine, assignment.lastLine};
      placed = true;
    }
  }
  if (multiLine && !placed) KeepLines(assignment.begin, assignment.end);
  versions_.Alike().digest.Add(assignment);
}

void TTextReader::NoteCertValue(const TPhpAssignment& assignment, std::size_t setting) {
  // An array of a certificate setting's name, or a value the model cannot tell, is no path.
  versions_.Alike().certValues[setting] = assignment.exact && !assignment.indexed
                                              ? std::optional<std::string>(assignment.value)
                                              : std::nullopt;
}

void TTextReader::OnProblem(const TPhpProblem& problem) {
  // The quote never closed lies in a certificate setting's value, which the patch replaces.
  std::vector<TPhpReadingOutline::TAssignment>& assignments = outline_.assignments;
  if (!outlineEnded_ && problem.kind == TPhpProblem::TKind::UnclosedQuote && !assignments.empty() &&
      lastCertLines_.first <= problem.line && problem.line <= lastCertLines_.second) {
    assignments.back().end = kNoOffset;
    assignments.back().stopsReading = true;
  }
  if (problem.kind != TPhpProblem::TKind::QuoteRunsOn) {
    const bool astray = problem.kind == TPhpProblem::TKind::SyntaxError ||
                        problem.kind == TPhpProblem::TKind::UnclosedQuote;
    if (astray && stopLine_ == 0) stopLine_ = problem.line;
    outlineEnded_ = true;
  }
  versions_.OnProblem(problem, Meet);
}

void TTextReader::Meet(TVersionReading& reading, const TPhpProblem& problem) {
  if (!reading.problem) reading.problem = problem;
  const bool unverifiable =
      problem.kind == TPhpProblem::TKind::Unknown || problem.kind == TPhpProblem::TKind::NoStart;
  if (unverifiable && !reading.unverifiable) reading.unverifiable = problem;
  if (problem.warns) reading.warns = true;
}

void TTextReader::KeepLines(std::size_t begin, std::size_t end) {
  multiLine_.push_back({Offset(begin), Offset(end)});
}

TTextReading TTextReader::Take() && {
  return {std::move(versions_).Take(), std::move(outline_), std::move(multiLine_)};
}

TTextReading ReadTextAsLaidOut(std::string_view mark, std::string_view text) {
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

TTextReading ReadBeforePatch(const TCustomIniFile& document) {
  return ReadTextAsLaidOut(MarkOf(document), document.Text());
}

}  // namespace velmora
