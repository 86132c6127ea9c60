/*
 * Builds paths with the native separator and installs byte copies of the tool, found beside the
 * running executable, into a test's directory.
 */
#include "test_support.h"

#include "platform/path_rules.h"
#include "platform/process.h"

namespace velmora::test {

std::string TTempDir::Join(std::string_view name) const {
  return path_ + Separator() + std::string(name);
}

char Separator() { return NativeSeparator(); }

std::string BuiltToolPath() {
  const std::string exe = QueryExecutablePath();
  return PathDirectoryPart(exe) + "velmora" + ExecutableSuffix();
}

std::string InstallToolInto(const std::string& dir) {
  const std::string target = dir + Separator() + "velmora" + ExecutableSuffix();
  WriteFileBytes(target, ReadFileBytes(BuiltToolPath()));
  // Only the bytes were copied, so the permission to run is set separately.
  MakeExecutable(target);
  return target;
}

}  // namespace velmora::test
