// ${...} as PHP reads it in values, quotes, headers and keys: the value of an earlier setting or
// of an environment variable, which the model cannot know, so the part keeps its source text.
//
// PHP 8.3 added a fallback, `${NAME:-FALLBACK}`: NAME's value, or FALLBACK where NAME is not set.
// The versions before it take all of `NAME:-FALLBACK` for a name. Measured with each version:
// - from 8.3, a NAME of fewer than two bytes before `:-` is a syntax error (`${X:-}`, `${:-a}`),
//   and so is a `]` in NAME (`${A]B}`, with a fallback or without);
// - a FALLBACK runs to the first `}` and may hold what a name cannot (`= ( ! | & ^ ~ [ $ {`,
//   tabs); a `'`, a `;` or a line end in it is a syntax error; a `"` opens a quote inside it and a
//   `${` a variable, which the model does not follow.
#include <algorithm>

#include "php/php_ini_machine.h"

namespace velmora {
namespace {

// Bytes a ${...} name cannot hold, up to PHP 8.2.
constexpr TByteSet kVariableStops = ByteSet(std::string_view("\t\n\r;!\"$&()=[^{|}~\0", 18));

constexpr TPhpVersions kWithFallback = TPhpVersions::From(TPhpVersion::Php83);

// `${...}` as the message shows it: its source up to `end`, shortened where long.
std::string Shown(std::string_view source) {
  constexpr std::size_t kShown = 40;
  std::string shown = "`";
  shown.append(source.substr(0, kShown));
  if (source.size() > kShown) shown.append("...");
  shown.push_back('`');
  return shown;
}

}  // namespace

// How PHP 8.3 and later read the ${...} at pos_ whose name, as the versions before read it, runs
// to `nameEnd`. Returns where their ${...} ends (past its `}`), or npos where they stop at it.
std::size_t TPhpIniMachine::ReadFallbackVariable(std::size_t nameEnd) {
  const TPhpVersions versions = kWithFallback & live_;
  if (versions.Empty()) return std::string_view::npos;
  const std::string_view run = piece_.substr(pos_ + 2, nameEnd - pos_ - 2);
  const std::size_t fallback = run.find(":-");
  const std::string_view name = run.substr(0, fallback);
  const auto stop = [&](std::size_t end, TPhpProblem::TKind kind, std::string_view why,
                        std::string_view fix) {
    // Shown up to its `}` where it has one on the line.
    const std::size_t close = piece_.find_first_of("}\n\r", pos_ + 2);
    if (close != std::string_view::npos && piece_[close] == '}') end = std::max(end, close + 1);
    const std::string shown = Shown(piece_.substr(pos_, end - pos_));
    std::string message = kind == TPhpProblem::TKind::SyntaxError
                              ? versions.Say("stop", "stops") + " reading at line " +
                                    std::to_string(line_) + ": " + shown +
                                    " is a syntax error there (" + std::string(why) + ")"
                              : versions.Say("read", "reads") + " " + shown + " on line " +
                                    std::to_string(line_) + " as a name with a fallback, " +
                                    std::string(why) + NotKnownFromThere(versions, fix);
    if (kind == TPhpProblem::TKind::SyntaxError) message.append("; ").append(fix);
    VersionProblem(versions, kind, line_, kind == TPhpProblem::TKind::SyntaxError, message);
    return std::string_view::npos;
  };
  if (name.find(']') != std::string_view::npos) {
    return stop(nameEnd + 1, TPhpProblem::TKind::SyntaxError, "a name there holds no `]`",
                "remove the `]`");
  }
  if (fallback == std::string_view::npos) return nameEnd;
  if (name.size() < 2) {
    return stop(pos_ + 2 + fallback + 2, TPhpProblem::TKind::SyntaxError,
                "a name before `:-` has two bytes at least",
                "give the name before `:-` two bytes at least");
  }
  std::size_t p = pos_ + 2 + fallback + 2;
  while (p < piece_.size()) {
    const char c = piece_[p];
    if (c == '}') break;
    if (c == '\'' || c == ';' || c == '\n' || c == '\r') {
      return stop(p + 1, TPhpProblem::TKind::SyntaxError,
                  "a fallback holds no `'`, `;` or line end", "remove it from the fallback");
    }
    if (c == '"' || c == '\0' || (c == '$' && p + 1 < piece_.size() && piece_[p + 1] == '{')) {
      return stop(p + 1, TPhpProblem::TKind::Unknown, "whose fallback holds a quote or a ${...}",
                  "remove it from the fallback");
    }
    ++p;
  }
  if (p == piece_.size()) {
    return stop(p, TPhpProblem::TKind::SyntaxError, "a fallback is closed by `}` on its line",
                "close the fallback with `}` on its line");
  }
  if (arrays_.IsGlobalArray(name)) {
    return stop(p + 1, TPhpProblem::TKind::Unknown, "whose name is an array",
                "name a setting of a single value");
  }
  return p;
}

// ${name} at pos_; false after a problem that stops the reading.
bool TPhpIniMachine::ReadVariable(TTarget target) {
  std::size_t p = pos_ + 2;
  while (p < piece_.size() && !In(kVariableStops, piece_[p])) ++p;
  if (p < piece_.size() && piece_[p] == '\0') {
    Unknown(line_, "a NUL byte inside ${...}", "remove the NUL byte");
    return false;
  }
  // PHP 8.3 and later may read it otherwise; where they read a fallback and on, they name only
  // what comes before it, and their ${...} ends where they say.
  const std::string_view name = piece_.substr(pos_ + 2, p - pos_ - 2);
  const std::size_t fallbackEnd = ReadFallbackVariable(p);
  const bool readOn =
      fallbackEnd != std::string_view::npos && name.find(":-") != std::string_view::npos;
  // Where 8.3 and later read a fallback on, only the versions before them meet what follows.
  const TPhpVersions nameReaders = readOn ? live_.Without(kWithFallback) : live_;
  if (p == pos_ + 2 || p == piece_.size() || piece_[p] != '}') {
    SyntaxError(line_, "a ${...} that is not a name closed by '}' on its line",
                "write it as ${NAME} on one line, or put the value in double quotes with a `\\`"
                " ahead of the `$`",
                nameReaders);
    if (!readOn) return false;
    p = fallbackEnd;
  } else if (arrays_.IsGlobalArray(name)) {
    NoStart(line_, "${" + std::string(name) + "} names an array", "it runs out of memory",
            "name a setting of a single value in the ${...}, or remove it", nameReaders);
  }
  if (mode_ == TMode::Stopped) return false;
  if (target == TTarget::Key) {
    statement_.keyExact = false;
  } else if (mode_ == TMode::Header) {
    if (header_.exact) header_.variableAt = list_.size();
    header_.exact = false;
  } else {
    value_.exact = false;
  }
  AppendTo(target, piece_.substr(pos_, p + 1 - pos_));
  pos_ = p + 1;
  return true;
}

}  // namespace velmora
