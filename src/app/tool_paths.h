#pragma once
// The three paths of a run, all beside the executable. Formed once by FormToolPaths and only read
// afterwards.

#include <string>

namespace velmora {

extern std::string PhpDir;    // the executable's directory, with its trailing separator
extern std::string IniPath;   // PhpDir + "php.ini"
extern std::string CertPath;  // PhpDir + "cert" + separator + "cert.pem"

// The executable's full path, read from the system on first use and kept for the run.
const std::string& ExecutablePath();
// The directory part of ExecutablePath(), ending with its delimiter.
std::string ExeDirectory();

// The certificate bundle's name relative to the tool's directory ("cert\cert.pem" on Windows).
std::string CertRelativePath();

// Sets PhpDir, IniPath and CertPath from the executable's location.
void FormToolPaths();

}  // namespace velmora
