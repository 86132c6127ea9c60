#include "patch/laid_out_reading.h"

#include <optional>
#include <string>
#include <utility>

#include "patch/marked_text.h"

namespace velmora {
namespace {

bool IsPhpBlank(char c) { return c == ' ' || c == '\t'; }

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

}  // namespace velmora
