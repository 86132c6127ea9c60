#pragma once

#include <string_view>

#include "ini/ini_file.h"

namespace velmora {

// Sets both certificate settings of `document` (php.ini, loaded) to `iniValue`, the value in the
// form it takes in php.ini, where PHP's reading finds them, then saves the document once: it then
// holds either its old content or both settings. A UTF-16 php.ini, which PHP cannot read, is
// saved as UTF-8 with a byte-order mark. Raises what Save raises.
void PatchDocument(TIniFile& document, std::string_view iniValue);

}  // namespace velmora
