#include "php/php_value.h"

#include "php/php_ini_reading.h"

namespace velmora {
namespace {

// True when PHP reads `value` written bare as exactly itself. A word between blanks can be a
// keyword (On, no, None...) or a constant, which PHP replaces or stumbles on: "/srv/PHP on USB/"
// reads as "/srv/PHP " and a syntax error.
bool ReadsBareAsItself(std::string_view value) {
  const TPhpIniOutcome outcome = ReadPhpIni(std::string("k=").append(value).append("\n"));
  const auto found = outcome.globals.find(std::string_view("k"));
  return outcome.certain && outcome.problems.empty() && found != outcome.globals.end() &&
         found->second == value;
}

// Bytes PHP's INI reader gives a meaning of their own in an unquoted value, or words it reads as
// more than text.
bool NeedsQuotes(std::string_view value) {
  return value.find_first_of("()!~='\"&|^;") != std::string_view::npos ||
         value.find("${") != std::string_view::npos || !ReadsBareAsItself(value);
}

}  // namespace

std::optional<std::string> PhpIniValue(std::string_view value) {
  if (value.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
  if (!NeedsQuotes(value)) return std::string(value);
  if (value.find('\'') == std::string_view::npos) return std::string("'").append(value).append("'");
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '\\' || c == '"' || c == '$') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace velmora
