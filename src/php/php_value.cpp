#include "php/php_value.h"

#include "php/php_ini_reading.h"

namespace velmora {
namespace {

// True when every version of PHP reads `value` written bare as exactly itself. A word between
// blanks can be a keyword (On, no, None...) or a constant, which PHP replaces or stumbles on:
// "/srv/PHP on USB/" reads as "/srv/PHP " and a syntax error.
bool ReadsBareAsItself(std::string_view value) {
  class TSameValue final : public TPhpIniListener {
   public:
    explicit TSameValue(std::string_view value) : value_(value) {}
    void OnAssignment(const TPhpAssignment& assignment) override {
      same = assignment.exact && assignment.value == value_ &&
             assignment.versions == TPhpVersions::All();
    }
    void OnProblem(const TPhpProblem&) override { troubled = true; }
    bool same = false;
    bool troubled = false;

   private:
    std::string_view value_;
  } reading(value);
  TPhpIniReader reader(reading);
  reader.Read(std::string("k=").append(value).append("\n"));
  reader.Finish();
  return reading.same && !reading.troubled;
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
