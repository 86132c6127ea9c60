#pragma once
// What every supported version of PHP reads of a text, as far as the patch needs it: one listener
// of the model's reading, the same for the text before the change and the text a save writes.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ini/ini_edits.h"
#include "ini/ini_file.h"
#include "patch/cert_settings.h"
#include "patch/reading_outline.h"
#include "patch/settings_digest.h"
#include "php/php_ini_reading.h"
#include "php/php_version_split.h"

namespace velmora {

// What one version of PHP reads of a text.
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
  // (the outline tells those): the layout keeps them as they stand.
  std::vector<TVerbatimLines> multiLine;
};

// Collects a TTextReading from a reader's events. While every version reads alike, one
// TVersionReading serves them all; a version whose reading stops early keeps a copy of it as it
// stood there.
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
  void NoteCertValue(const TPhpAssignment& assignment, std::size_t setting);
  static void Meet(TVersionReading& reading, const TPhpProblem& problem);

  std::size_t markLength_;
  TPhpReadingOutline outline_;
  std::vector<TVerbatimLines> multiLine_;
  TPhpVersionSplit<TVersionReading> versions_{TVersionReading{}};
  // The model's outline holds until the first version stops reading; the document's own lines
  // tell the rest (CompleteOutline).
  bool outlineEnded_ = false;
  std::size_t stopLine_ = 0;
  std::pair<std::size_t, std::size_t> lastCertLines_;  // those of the last certificate setting
};

// Reads `text`, with `mark` ahead of it, as every version of PHP will read it once laid out. Where
// some version stops reading, the outline is known up to the line after the one that stopped it
// (knownUntil).
TTextReading ReadTextAsLaidOut(std::string_view mark, std::string_view text);

// ReadTextAsLaidOut of the text of `document` and the mark its next save writes: PHP's reading of
// php.ini before the patch.
TTextReading ReadBeforePatch(const TCustomIniFile& document);

}  // namespace velmora
