#pragma once
// The patch step's knowledge of PHP's reading: a survey of php.ini before the patch (where PHP
// reads the settings, which lines the layout must keep as they stand), and the check the save
// must pass: PHP then reads both settings as the bundle's path and every other setting as before.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cert_settings.h"
#include "php/php_ini_reading.h"
#include "ini/ini_file.h"

namespace velmora {

// Every setting PHP reads but the certificate settings (in any letter case), in order, boiled down
// to a fingerprint: two texts with equal fingerprints give PHP the same settings.
class TSettingsDigest {
 public:
  void Add(const TPhpSection& section);
  void Add(const TPhpAssignment& assignment);
  bool operator==(const TSettingsDigest&) const = default;

  // True for an assignment the patch may change: a global one of a certificate setting's name,
  // ASCII case ignored.
  static bool IsPatched(const TPhpAssignment& assignment);

 private:
  void Mix(std::string_view bytes);
  void Mix(std::uint64_t number);

  std::uint64_t state_ = 0xcbf29ce484222325u;
};

// What PHP reads of a document's text before the patch.
struct TPhpReadingSurvey {
  // The first place from which the model cannot tell what PHP reads (a construct it does not
  // know), or where PHP would not start at all: no change of such a text can be verified.
  std::optional<TPhpProblem> unverifiable;
  TPhpReadingOutline outline;  // where the settings go
  // Settings and headers that run over several lines, but for the certificate settings' own
  // (the outline tells those)
  std::vector<TVerbatimLines> multiLine;
  TSettingsDigest digest;              // every other setting
  std::optional<TPhpProblem> problem;  // the first place PHP's reading goes astray
  bool warns = false;                  // PHP warns of a syntax error at start-up
};

// PHP's reading of a text as it stands once laid out. On a last line without a line end PHP
// keeps the blanks after a bare value, which the layout's line end drops; that is no change of
// the setting, so the value is handed on as PHP reads it with a line end. Everything else passes
// as it is.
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

// What PHP ends with after reading `text` with `mark` ahead of it, read as laid out.
TPhpIniOutcome ReadPhpIniAsLaidOut(std::string_view mark, std::string_view text);

// Reads `document`'s text as PHP will read the file its next save writes (mark first).
TPhpReadingSurvey SurveyPhpReading(const TCustomIniFile& document);

// Reads the text a save of `document` is about to put in place as PHP would, and stops the save
// (ESaveRefused, with a message a user can act on that names the line) unless PHP would read both
// settings as `certValue` and every other setting as the survey found it before. Where the model
// cannot tell what PHP reads, before the change or after it, or PHP would not start, it stops
// the save too: nothing unverified is saved.
class TPhpReadingCheck final : public TSaveCheck {
 public:
  TPhpReadingCheck(const TCustomIniFile& document, TPhpReadingSurvey survey, std::string certValue);
  ~TPhpReadingCheck() override;

  void Read(std::string_view piece) override;
  void Finish() override;

 private:
  class TListener;

  // Why PHP's reading of the new text is not the one wanted; empty when it is.
  std::string Refusal() const;

  const TCustomIniFile& document_;
  TPhpReadingSurvey survey_;
  std::string certValue_;
  std::unique_ptr<TListener> listener_;
  std::unique_ptr<TPhpIniReader> reader_;
  std::string mark_;  // a byte-order mark read on its own, for the first line
  bool started_ = false;
};

}  // namespace velmora
