#pragma once
// The configuration PHP ends with after reading php.ini: what get_cfg_var(name) gives for every
// name, built from a reader's events, for one version or for every version at once.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "php/php_ini_reading.h"
#include "php/php_version_split.h"

namespace velmora {

// The order of entry names: by their bytes, as std::string orders them. The loop is written out:
// the names are short and mostly differ in their first bytes, and a map of them makes a dozen
// comparisons per setting, where a library call per comparison costs more than the comparison.
struct TEntryOrder {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
      if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
    return a.size() < b.size();
  }
};

// Entries of the configuration by name; looked up by views as well.
using TPhpValues = std::map<std::string, std::string, TEntryOrder>;
using TPhpNames = std::set<std::string, TEntryOrder>;

// What PHP ends with after reading a whole text.
struct TPhpIniOutcome {
  TPhpValues globals;  // TPhpGlobals::Values()
  TPhpNames inexact;   // TPhpGlobals::Inexact()
  std::vector<TPhpProblem> problems;
  bool certain = true;  // false when an Unknown problem or an inexact value took part
};

// The global configuration PHP ends with, built from a reader's events: what get_cfg_var(name)
// gives for every name. An array is flattened into one entry per element, "name[key]", nested as
// "name[key][key2]" (a PATH/HOST section is such an array, under its scope). It takes the events
// of `versions` (of a reading for those versions alone, or for versions that read alike so far);
// events for none of them pass it by.
class TPhpGlobals : public TPhpIniListener {
 public:
  explicit TPhpGlobals(TPhpVersions versions) : versions_(versions) {}

  void OnSection(const TPhpSection& section) override;
  void OnAssignment(const TPhpAssignment& assignment) override;
  void OnProblem(const TPhpProblem& problem) override;

  const TPhpValues& Values() const { return values_; }
  // Entries of Values() whose value is a description of its source, not the value itself; and
  // the names of arrays that got an entry under a key the model cannot evaluate (their entries
  // are then not all known).
  const TPhpNames& Inexact() const { return inexact_; }
  const std::vector<TPhpProblem>& Problems() const { return problems_; }
  // False once an Unknown problem or an inexact value took part.
  bool Certain() const { return certain_; }
  // All of the above, taken out of the reading.
  TPhpIniOutcome TakeOutcome() &&;

 private:
  void Set(const std::string& entry, std::string_view value, bool exact);
  void EraseElements(const std::string& array);
  TPhpValues::iterator EraseEntry(TPhpValues::iterator entry);
  std::string AppendKey(const std::string& array);
  void NoteKeys(std::string_view entry);  // a new entry's keys, for the arrays AppendKey knows

  TPhpVersions versions_;
  TPhpValues values_;
  TPhpNames inexact_;
  std::string prefix_;        // "name[" of the array whose elements are looked at
  bool hasElements_ = false;  // an entry of an array was set: a plain value may replace one
  // The largest integer key of each array a name[] was appended to (none: no integer key yet).
  std::map<std::string, std::optional<std::int64_t>, TEntryOrder> largestKeys_;
  std::vector<TPhpProblem> problems_;
  bool certain_ = true;
};

// What `version` ends with after reading a whole text.
TPhpIniOutcome ReadPhpIni(std::string_view text, TPhpVersion version);

// What each version ends with, indexed by TPhpVersion.
using TPhpIniOutcomes = std::array<TPhpIniOutcome, kPhpVersionCount>;

// The configuration every version ends with, from the events of one reading for all of them: one
// configuration while the versions read alike, and a copy of it for the versions whose reading
// stops early.
class TPhpEveryVersionGlobals : public TPhpIniListener {
 public:
  void OnSection(const TPhpSection& section) override { split_.Alike().OnSection(section); }
  void OnAssignment(const TPhpAssignment& assignment) override {
    split_.Alike().OnAssignment(assignment);
  }
  void OnProblem(const TPhpProblem& problem) override;
  TPhpIniOutcomes TakeOutcomes() &&;

 private:
  TPhpVersionSplit<TPhpGlobals> split_{TPhpGlobals(TPhpVersions::All())};
};

// What each version ends with after reading a whole text, from one reading.
TPhpIniOutcomes ReadPhpIniEveryVersion(std::string_view text);

}  // namespace velmora
