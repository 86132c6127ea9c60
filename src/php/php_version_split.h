#pragma once
// What each version of PHP ends with, gathered from the events of one reading for all of them:
// one state while the versions read alike, and a copy of it for the versions whose reading stops
// early, as it stood there.

#include <array>
#include <optional>
#include <utility>

#include "php/php_ini_reading.h"
#include "php/php_version.h"

namespace velmora {

template <typename TState>
class TPhpVersionSplit {
 public:
  explicit TPhpVersionSplit(TState alike) : alike_(std::move(alike)) {}

  // The state of the versions still reading, which every section and assignment goes to.
  TState& Alike() { return alike_; }
  // The versions still reading.
  TPhpVersions Reading() const { return reading_; }

  // Hands `problem` to the state of the versions that meet it, by `meet(state, problem)`. A quote
  // that runs on stops no one; any other problem ends the reading for the versions that meet it,
  // which keep the state as it then stands. Where only some of the versions still reading meet
  // it, they end with a copy, and the others read on from the state as it was.
  template <typename TMeet>
  void OnProblem(const TPhpProblem& problem, TMeet meet) {
    const bool stops = problem.kind != TPhpProblem::TKind::QuoteRunsOn;
    if (!stops || problem.versions == reading_) {
      meet(alike_, problem);
      if (stops) EndFor(problem.versions, alike_);
      return;
    }
    TState theirs = alike_;
    meet(theirs, problem);
    EndFor(problem.versions, theirs);
  }

  // Once the reading is over: each version's state, by TPhpVersion.
  std::array<TState, kPhpVersionCount> Take() && {
    std::array<std::optional<TState>, kPhpVersionCount> all = std::move(ended_);
    for (std::size_t v = 0; v < kPhpVersionCount; ++v) {
      if (!all[v]) all[v] = alike_;
    }
    return Unwrap(std::move(all), std::make_index_sequence<kPhpVersionCount>());
  }

 private:
  void EndFor(TPhpVersions versions, const TState& state) {
    for (std::size_t v = 0; v < kPhpVersionCount; ++v) {
      if (versions.Has(static_cast<TPhpVersion>(v))) ended_[v] = state;
    }
    reading_ = reading_.Without(versions);
  }

  template <std::size_t... V>
  static std::array<TState, kPhpVersionCount> Unwrap(
      std::array<std::optional<TState>, kPhpVersionCount>&& all, std::index_sequence<V...>) {
    return {std::move(*all[V])...};
  }

  TState alike_;
  TPhpVersions reading_ = TPhpVersions::All();
  std::array<std::optional<TState>, kPhpVersionCount> ended_;
};

}  // namespace velmora
