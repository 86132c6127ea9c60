#pragma once
// The patch step's knowledge of PHP's reading: what every version of PHP reads of php.ini before
// the patch (where the settings are, which lines the layout must keep as they stand), and the
// check the save must pass: every version then reads both settings as the bundle's path and every
// other setting as before.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cert_settings.h"
#include "ini/ini_file.h"
#include "php/php_globals.h"
#include "php/php_ini_reading.h"

namespace velmora {

inline constexpr std::size_t kCertSettingCount = std::size(kCertSettings);

// Every setting PHP reads but the certificate settings (in any letter case), in order, boiled down
// to a fingerprint, a fast filter ahead of the exact comparison: two texts with equal fingerprints
// give PHP the same settings (texts PHP reads otherwise collide about once in 2^64); where they
// differ, the configurations themselves tell which setting differs, and whether any does.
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

// What one version of PHP reads of a text, as far as the patch needs it.
struct TVersionReading {
  TSettingsDigest digest;  // every setting but the certificate settings
  // The value PHP ends with for each certificate setting (by kCertSettings); none where it sets
  // none, an array, or a value the model cannot evaluate.
  std::array<std::optional<std::string>, kCertSettingCount> certValues;
  bool warns = false;                  // PHP warns of a syntax error at start-up
  std::optional<TPhpProblem> problem;  // the first place its reading goes astray
  // The first place from which the model cannot tell what it reads (a construct it does not
  // know), or where it would not start at all: no change of such a text can be verified.
  std::optional<TPhpProblem> unverifiable;
};

// What every supported version of PHP reads of a text (by TPhpVersion), and, for the placement,
// where the certificate settings stand in it.
struct TTextReading {
  std::array<TVersionReading, kPhpVersionCount> versions;
  TPhpReadingOutline outline;  // where the settings go
  // Settings and headers that run over several lines, but for the certificate settings' own
  // (the outline tells those)
  std::vector<TVerbatimLines> multiLine;
};

// Collects a TTextReading from a reader's events, for the old text and the new alike. While every
// version reads alike, one TVersionReading serves them all; a version whose reading stops early
// keeps a copy of it as it stood there.
class TTextReader final : public TPhpIniListener {
 public:
  // `markLength`: the bytes of a byte-order mark read ahead of the text, which its offsets leave
  // out.
  explicit TTextReader(std::size_t markLength) : markLength_(markLength) {}
  void OnSection(const TPhpSection& section) override;
  void OnAssignment(const TPhpAssignment& assignment) override;
  void OnProblem(const TPhpProblem& problem) override;

  // Once the reader has finished: the reading, and the first line after which some version of PHP
  // reads nothing (a syntax error, a quote never closed; 0: none).
  TTextReading Take() &&;
  std::size_t StopLine() const { return stopLine_; }

 private:
  // An offset of the text read (the mark first) as an offset of the document's text.
  std::size_t Offset(std::size_t read) const { return read > markLength_ ? read - markLength_ : 0; }
  void KeepLines(std::size_t begin, std::size_t end);
  static void Meet(TVersionReading& reading, const TPhpProblem& problem);
  void EndFor(TPhpVersions versions, const TVersionReading& reading);

  std::size_t markLength_;
  TTextReading reading_;
  TVersionReading alike_;  // of the versions still reading
  TPhpVersions stillReading_ = TPhpVersions::All();
  std::array<bool, kPhpVersionCount> ended_{};
  // The model's outline holds until the first version stops reading; the document's own lines
  // tell the rest (PlaceCertSettings).
  bool outlineEnded_ = false;
  std::size_t stopLine_ = 0;
  std::pair<std::size_t, std::size_t> lastCertLines_;  // those of the last certificate setting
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

// What `version` ends with after reading `text` with `mark` ahead of it, read as laid out; and
// what every version ends with, from one reading.
TPhpIniOutcome ReadPhpIniAsLaidOut(std::string_view mark, std::string_view text,
                                   TPhpVersion version);
TPhpIniOutcomes ReadPhpIniAsLaidOutEveryVersion(std::string_view mark, std::string_view text);

// Reads `document`'s text as every version of PHP will read the file its next save writes (mark
// first), before the patch.
TTextReading ReadBeforePatch(const TCustomIniFile& document);

// Reads the text a save of `document` is about to put in place as every version of PHP would, and
// stops the save (ESaveRefused, with a message a user can act on that names the line, and the
// versions where only some meet the cause) unless each reads both settings as `certValue` and
// every other setting as it did before. Where the model cannot tell what PHP reads, before the
// change or after it, or PHP would not start, it stops the save too: nothing unverified is saved.
class TPhpReadingCheck final : public TSaveCheck {
 public:
  TPhpReadingCheck(const TCustomIniFile& document, TTextReading before, std::string certValue);
  ~TPhpReadingCheck() override;

  void Read(std::string_view piece) override;
  void Finish() override;

 private:
  // Why PHP's reading of the new text is not the one wanted; empty when it is.
  std::string Refusal(const TTextReading& after) const;
  // The same for one version; `namesVersions` tells whether the reason already names versions.
  std::string VersionRefusal(TPhpVersion version, const TVersionReading& after,
                             bool& namesVersions) const;

  const TCustomIniFile& document_;
  TTextReading before_;
  std::string certValue_;
  std::unique_ptr<TTextReader> listener_;
  std::unique_ptr<TPhpIniReader> reader_;
  std::string mark_;  // a byte-order mark read on its own, for the first line
  bool started_ = false;
};

}  // namespace velmora
