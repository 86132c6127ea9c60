/*
 * Treats the files of one folder beside the running executable as test cases: Names() cuts the
 * ending off each .ini file, and the other methods put folder and ending back around such a name.
 */
#include "fixture_table.h"

#include "platform/path_rules.h"
#include "platform/process.h"
#include "test_support.h"

namespace velmora::test {

// The folder's name follows the directory part directly; the paths below add a separator after it.
TFixtureTable::TFixtureTable(const std::string& folder)
    : directory_(PathDirectoryPart(QueryExecutablePath()) + folder) {}

std::vector<std::string> TFixtureTable::Names() const {
  constexpr std::string_view kSuffix = ".ini";
  std::vector<std::string> names;
  for (const std::string& file : ListDirectory(directory_)) {
    // Other files, such as the .expected ones, make no case.
    if (file.ends_with(kSuffix)) names.push_back(file.substr(0, file.size() - kSuffix.size()));
  }
  return names;
}

std::string TFixtureTable::InputPath(const std::string& name) const {
  return directory_ + Separator() + name + ".ini";
}

std::string TFixtureTable::ExpectedPath(const std::string& name) const {
  return directory_ + Separator() + name + ".expected";
}

std::string TFixtureTable::Input(const std::string& name) const {
  return ReadFileBytes(InputPath(name));
}

std::string TFixtureTable::Expected(const std::string& name) const {
  return ReadFileBytes(ExpectedPath(name));
}

std::optional<std::string> TFixtureTable::File(const std::string& fileName) const {
  const std::string path = directory_ + Separator() + fileName;
  // Keeps a missing file apart from an empty one.
  if (!FileExists(path)) return std::nullopt;
  return ReadFileBytes(path);
}

}  // namespace velmora::test
