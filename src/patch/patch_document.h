#pragma once

#include <memory>
#include <string_view>

#include "ini/ini_file.h"

namespace velmora {

// The patch step's change to `document` (php.ini), in memory: both certificate settings set to
// `iniValue`, the value in the form it takes in php.ini, where PHP's reading finds them, and the
// lines PHP reads otherwise than their layout kept as they stand. A UTF-16 document, which PHP
// cannot read, is to be saved as UTF-8 with a byte-order mark. Returns the check its save must
// pass, so that PHP reads both settings as `certValue` and every other setting as before.
std::unique_ptr<TSaveCheck> ChangeForCertBundle(TCustomIniFile& document, std::string_view iniValue,
                                                std::string_view certValue);

// ChangeForCertBundle, then one save with its check: the file then holds either its old content
// or the change. Raises what Save raises, ESaveRefused with the reason when PHP would not read
// the change as meant.
void PatchDocument(TIniFile& document, std::string_view iniValue, std::string_view certValue);

}  // namespace velmora
