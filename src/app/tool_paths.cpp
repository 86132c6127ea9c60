/*
 * Derives the php.ini and certificate paths from the executable's own location; the three globals
 * stay empty until FormToolPaths has run, so it must come before any read of them.
 */
#include "app/tool_paths.h"

#include "platform/path_rules.h"
#include "platform/process.h"

namespace velmora {

std::string PhpDir;
std::string IniPath;
std::string CertPath;

const std::string& ExecutablePath() {
  static const std::string path = QueryExecutablePath();
  return path;
}

std::string ExeDirectory() { return PathDirectoryPart(ExecutablePath()); }

std::string CertRelativePath() { return std::string("cert") + NativeSeparator() + "cert.pem"; }

void FormToolPaths() {
  // Plain concatenation: nothing is inserted or normalised here.
  PhpDir = ExeDirectory();
  IniPath = PhpDir + "php.ini";
  CertPath = PhpDir + CertRelativePath();
}

}  // namespace velmora
