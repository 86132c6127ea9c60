#pragma once
// A table of fixture files, copied beside the test executables into a folder of their own (the
// CMake function velmora_copy_fixtures): each case <name>.ini with the bytes a run must leave of
// it, <name>.expected.

#include <optional>
#include <string>
#include <vector>

namespace velmora::test {

class TFixtureTable {
 public:
  // `folder` is the folder's name beside the test executable.
  explicit TFixtureTable(const std::string& folder);

  // The names of the cases (without ".ini"), sorted.
  std::vector<std::string> Names() const;
  std::string InputPath(const std::string& name) const;
  std::string ExpectedPath(const std::string& name) const;
  std::string Input(const std::string& name) const;
  std::string Expected(const std::string& name) const;
  // Any other file of the table, by its name; nothing when it is not there.
  std::optional<std::string> File(const std::string& fileName) const;

 private:
  std::string directory_;
};

}  // namespace velmora::test
