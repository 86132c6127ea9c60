#include "ini_fixtures.h"

#include "ini/ini_file.h"
#include "platform/path_rules.h"
#include "platform/process.h"
#include "test_support.h"

namespace velmora::test {

std::string FixtureDirectory() { return PathDirectoryPart(QueryExecutablePath()) + "ini_fixtures"; }

std::vector<std::string> FixtureNames() {
  constexpr std::string_view kSuffix = ".ini";
  std::vector<std::string> names;
  for (const std::string& file : ListDirectory(FixtureDirectory())) {
    if (file.ends_with(kSuffix)) names.push_back(file.substr(0, file.size() - kSuffix.size()));
  }
  return names;
}

std::string FixtureInput(const std::string& name) {
  return ReadFileBytes(FixtureDirectory() + Separator() + name + ".ini");
}

std::string FixtureExpected(const std::string& name) {
  return ReadFileBytes(FixtureDirectory() + Separator() + name + ".expected");
}

void ApplyToolCalls(const std::string& iniPath, const std::string& value) {
  TIniFile document(iniPath);
  document.SetValue("curl", "curl.cainfo", value);
  document.SetValue("openssl", "openssl.cafile", value);
  document.Save();
}

}  // namespace velmora::test
