#pragma once
// PHP's reading of a text as it stands once laid out.

#include <cstddef>
#include <string_view>

#include "ini/ini_edits.h"
#include "php/php_globals.h"
#include "php/php_ini_reading.h"

namespace velmora {

// On a last line without a line end PHP keeps the blanks after a bare value, which the layout's
// line end drops; that is no change of the setting, so the value is handed on as PHP reads it
// with a line end. Everything else passes as it is.
class TLaidOutReading final : public TPhpIniListener {
 public:
  // `text` is the text read, after a mark of `markLength` bytes.
  TLaidOutReading(TPhpIniListener& listener, std::string_view text, std::size_t markLength);
  void OnSection(const TPhpSection& section) override { listener_.OnSection(section); }
  void OnAssignment(const TPhpAssignment& assignment) override;
  void OnProblem(const TPhpProblem& problem) override { listener_.OnProblem(problem); }

 private:
  TPhpIniListener& listener_;
  std::string_view text_;
  std::size_t markLength_;
  std::size_t unterminatedEnd_ = kNoOffset;  // the end of a last line without a line end
  std::size_t trailingBlanks_ = 0;           // the blanks that line ends with
};

// What `version` ends with after reading `text` with `mark` ahead of it, read as laid out; and
// what every version ends with, from one reading.
TPhpIniOutcome ReadPhpIniAsLaidOut(std::string_view mark, std::string_view text,
                                   TPhpVersion version);
TPhpIniOutcomes ReadPhpIniAsLaidOutEveryVersion(std::string_view mark, std::string_view text);

}  // namespace velmora
