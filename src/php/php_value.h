#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The form in which `value` must stand in php.ini so that PHP reads it back exactly: bare when
// PHP would read it as it is, else in single quotes (read raw), else in double quotes with \ " $
// escaped. None for a value holding CR or LF, which no INI line can carry.
std::optional<std::string> PhpIniValue(std::string_view value);

}  // namespace velmora
