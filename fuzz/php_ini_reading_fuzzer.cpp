// libFuzzer target over the model of PHP's php.ini reading, fed each input as the text of a
// php.ini. For every input:
// - reading it whole and reading it line by line give the same events;
// - the fast reading of plain lines and the general reading give the same events;
// - every event's lines and offsets lie in the text, in order, each span starting at a line start;
// - no event follows a problem that stops the reading for every version, and a problem names
//   versions still reading;
// - the sanitizers find no leak or bad access.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "php/php_globals.h"
#include "php/php_ini_reading.h"
#include "php_ini_pieces.h"

namespace velmora {
namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// Every event as text, checking each against the text it came from.
class TChecker : public TPhpIniListener {
 public:
  explicit TChecker(std::string_view text) : text_(text) {}

  std::string events;

  void OnSection(const TPhpSection& section) override {
    Span(section.line, section.lastLine, section.begin, section.end);
    events += "s" + std::string(section.name) + "|" + std::string(section.scope) + "|" +
              std::to_string(section.scoping) + Position(section.line, section.begin);
  }
  void OnAssignment(const TPhpAssignment& assignment) override {
    Span(assignment.firstLine, assignment.lastLine, assignment.begin, assignment.end);
    events += "a" + std::string(assignment.name) + "|" + std::string(assignment.key) + "|" +
              std::string(assignment.value) + "|" + std::to_string(assignment.exact) +
              std::to_string(assignment.keyExact) + std::to_string(assignment.scoped) +
              Position(assignment.lastLine, assignment.end);
  }
  void OnProblem(const TPhpProblem& problem) override {
    Require(!stopped_, "an event after a problem that stops the reading");
    Require(!problem.versions.Empty() && live_.Contains(problem.versions),
            "a problem names versions still reading");
    // A problem that only some versions meet ends the reading for them alone.
    if (problem.kind != TPhpProblem::TKind::QuoteRunsOn) live_ = live_.Without(problem.versions);
    stopped_ = live_.Empty();
    Require(problem.line >= 1 && !problem.message.empty(), "a problem names its line");
    events += "p" + std::to_string(static_cast<int>(problem.kind)) + problem.message + "\n";
  }

 private:
  void Span(std::size_t line, std::size_t lastLine, std::size_t begin, std::size_t end) {
    Require(!stopped_, "an event after a problem that stops the reading");
    Require(line >= 1 && line <= lastLine, "lines in order");
    Require(begin <= end && end <= text_.size(), "offsets in the text");
    Require(begin == 0 || text_[begin - 1] == '\n' || text_[begin - 1] == '\r',
            "a span starts at a line start");
    Require(line >= lastLine_, "events in the order of the text");
    lastLine_ = line;
  }
  static std::string Position(std::size_t line, std::size_t offset) {
    return "@" + std::to_string(line) + ":" + std::to_string(offset) + "\n";
  }

  std::string_view text_;
  std::size_t lastLine_ = 0;
  bool stopped_ = false;
  TPhpVersions live_ = TPhpVersions::All();
};

std::string EventsOf(std::string_view text, const std::vector<std::string_view>& pieces,
                     TPhpIniReader::TPlainLines plainLines = TPhpIniReader::TPlainLines::Fast) {
  TChecker checker(text);
  TPhpIniReader reader(checker, TPhpVersions::All(), plainLines);
  for (std::string_view piece : pieces) reader.Read(piece);
  reader.Finish();
  return checker.events;
}

}  // namespace
}  // namespace velmora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string whole = velmora::EventsOf(text, {text});
  velmora::Require(velmora::EventsOf(text, velmora::test::LinesOf(text)) == whole,
                   "the same events line by line as whole");
  velmora::Require(
      velmora::EventsOf(text, {text}, velmora::TPhpIniReader::TPlainLines::General) == whole,
      "the same events from the general reading as from the fast one");
  velmora::ReadPhpIniEveryVersion(text);
  return 0;
}
