#pragma once

#include <string>

namespace velmora {

// Points php.ini's two certificate settings at the bundle: checks that `iniPath` is a regular file
// (or missing with its content beside it, below), takes the run lock (one run at a time per
// php.ini), deals with what a run stopped half-way in the replace left (RecoverInterruptedReplace:
// php.ini put back under its name, a spare copy cleared, or the error line where a copy beside it
// may be the only one), makes the bundle's directory, takes the one-time backup iniPath + ".bak"
// (without one php.ini is not rewritten), sets [curl] curl.cainfo and [openssl] openssl.cafile,
// saves, and writes exactly one result line once the lock is released. Errors of the backup and
// INI steps, and a lock another run holds throughout the wait, become the
// "[ERROR] Failed to patch php.ini: " line. Only a failed write of the result line, "[OK]"
// included, raises (EInOutError).
void PatchIni(const std::string& iniPath, const std::string& certPath);

}  // namespace velmora
