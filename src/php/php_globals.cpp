// What PHP's configuration holds after reading: the events of a reader gathered into the value of
// every name, as get_cfg_var gives it.
#include "php/php_globals.h"

#include <charconv>
#include <utility>

#include "php/php_ini_rules.h"

namespace velmora {
namespace {

// Makes `largest` the integer key of the element `entry` ("name[key]...", its '[' at `open`) when
// that is larger.
void KeepLargerKey(std::string_view entry, std::size_t open, std::optional<std::int64_t>& largest) {
  const std::string_view rest = entry.substr(open + 1);
  const std::optional<std::int64_t> key = PhpIntegerKey(rest.substr(0, rest.find(']')));
  if (key && (!largest || *key > *largest)) largest = key;
}

}  // namespace

void TPhpGlobals::OnSection(const TPhpSection&) {}

void TPhpGlobals::OnAssignment(const TPhpAssignment& assignment) {
  if ((assignment.versions & versions_).Empty()) return;
  std::string entry(assignment.name);
  // A PATH/HOST section is an array under its scope, unless a global setting of that name came
  // first: then PHP files the section's settings globally.
  if (assignment.scoped && values_.find(assignment.scope) == values_.end()) {
    entry = std::string(assignment.scope).append("[").append(entry).append("]");
  }
  if (assignment.indexed) {
    // An array replaces a plain value.
    if (const auto plain = values_.find(entry); plain != values_.end()) EraseEntry(plain);
    if (!assignment.keyExact) {
      inexact_.insert(entry);
      certain_ = false;
      return;
    }
    const std::string key = assignment.key.empty() ? AppendKey(entry) : std::string(assignment.key);
    entry.append("[").append(key).append("]");
  }
  Set(entry, assignment.value, assignment.exact);
}

void TPhpGlobals::OnProblem(const TPhpProblem& problem) {
  if ((problem.versions & versions_).Empty()) return;
  if (problem.kind == TPhpProblem::TKind::Unknown) certain_ = false;
  problems_.push_back(problem);
}

TPhpIniOutcome TPhpGlobals::TakeOutcome() && {
  return {std::move(values_), std::move(inexact_), std::move(problems_), certain_};
}

void TPhpGlobals::Set(const std::string& entry, std::string_view value, bool exact) {
  // A plain value replaces an array of that name; without an element yet there is none to look for.
  if (hasElements_) EraseElements(entry);
  if (!hasElements_ && entry.find('[') != std::string::npos) hasElements_ = true;
  const auto at = values_.lower_bound(entry);
  if (at != values_.end() && at->first == entry) {
    at->second.assign(value);
  } else {
    values_.emplace_hint(at, entry, value);
    NoteKeys(entry);
  }
  if (!exact) {
    inexact_.insert(entry);
    certain_ = false;
  } else if (!inexact_.empty()) {
    inexact_.erase(entry);
  }
}

void TPhpGlobals::EraseElements(const std::string& array) {
  prefix_.assign(array).push_back('[');
  for (auto it = values_.lower_bound(prefix_);
       it != values_.end() && it->first.compare(0, prefix_.size(), prefix_) == 0;) {
    it = EraseEntry(it);
  }
}

// The entry goes, and so does what is known about it: whether it is exact, and the largest keys
// kept, of which it may have held one.
TPhpValues::iterator TPhpGlobals::EraseEntry(TPhpValues::iterator entry) {
  if (!inexact_.empty()) inexact_.erase(entry->first);
  largestKeys_.clear();
  return values_.erase(entry);
}

void TPhpGlobals::NoteKeys(std::string_view entry) {
  if (largestKeys_.empty()) return;
  // "a[1][x]" is key 1 of a and key x of a[1].
  for (std::size_t open = entry.find('['); open != std::string_view::npos;
       open = entry.find('[', open + 1)) {
    const auto known = largestKeys_.find(entry.substr(0, open));
    if (known != largestKeys_.end()) KeepLargerKey(entry, open, known->second);
  }
}

// The key PHP gives the next name[] of `array`: one past its largest integer key, 0 for none. The
// reader never announces an append past the largest key there is: PHP crashes at it.
std::string TPhpGlobals::AppendKey(const std::string& array) {
  // The array's keys are gone through once; the entries set after that keep the largest current.
  auto known = largestKeys_.find(array);
  if (known == largestKeys_.end()) {
    prefix_.assign(array).push_back('[');
    std::optional<std::int64_t> found;
    for (auto it = values_.lower_bound(prefix_);
         it != values_.end() && it->first.compare(0, prefix_.size(), prefix_) == 0; ++it) {
      KeepLargerKey(it->first, array.size(), found);
    }
    known = largestKeys_.emplace(array, found).first;
  }
  const std::optional<std::int64_t> largest = known->second;
  if (!largest) return "0";
  return std::to_string(*largest + 1);
}

TPhpIniOutcome ReadPhpIni(std::string_view text, TPhpVersion version) {
  TPhpGlobals globals(TPhpVersions::Only(version));
  TPhpIniReader reader(globals, TPhpVersions::Only(version));
  reader.Read(text);
  reader.Finish();
  return std::move(globals).TakeOutcome();
}

void TPhpEveryVersionGlobals::OnProblem(const TPhpProblem& problem) {
  split_.OnProblem(problem,
                   [](TPhpGlobals& globals, const TPhpProblem& met) { globals.OnProblem(met); });
}

TPhpIniOutcomes TPhpEveryVersionGlobals::TakeOutcomes() && {
  std::array<TPhpGlobals, kPhpVersionCount> globals = std::move(split_).Take();
  TPhpIniOutcomes outcomes;
  for (std::size_t v = 0; v < kPhpVersionCount; ++v) {
    outcomes[v] = std::move(globals[v]).TakeOutcome();
  }
  return outcomes;
}

TPhpIniOutcomes ReadPhpIniEveryVersion(std::string_view text) {
  TPhpEveryVersionGlobals globals;
  TPhpIniReader reader(globals);
  reader.Read(text);
  reader.Finish();
  return std::move(globals).TakeOutcomes();
}

}  // namespace velmora
