#include "app/php_value.h"

#include "platform/exceptions.h"

namespace velmora {
namespace {

// Bytes PHP's INI reader gives a meaning of their own in an unquoted value.
bool NeedsQuotes(std::string_view value) {
  return value.find_first_of("()!~='\"&|^;") != std::string_view::npos ||
         value.find("${") != std::string_view::npos;
}

}  // namespace

std::string PhpIniValue(std::string_view value) {
  if (value.find_first_of("\r\n") != std::string_view::npos) {
    throw EWriteError("The certificate path holds a line break, which an INI value cannot hold");
  }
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
