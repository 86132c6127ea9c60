#pragma once

#include <string>

namespace velmora {

// Points php.ini's two certificate settings at the bundle: checks that `iniPath` exists, makes
// the bundle's directory, takes the one-time backup iniPath + ".bak", sets [curl] curl.cainfo and
// [openssl] openssl.cafile, saves, and writes exactly one result line. Errors of the backup and
// INI steps become the "[ERROR] Failed to patch php.ini: " line; only a failed write of a result
// line outside those steps raises (EInOutError).
void PatchIni(const std::string& iniPath, const std::string& certPath);

}  // namespace velmora
