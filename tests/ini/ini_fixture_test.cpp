// The table of fixtures: each input file, after the tool's two SetValue calls and Save, must hold
// exactly its expected bytes, with nothing else left in the directory.
#include <gtest/gtest.h>

#include "ini_fixtures.h"
#include "test_support.h"

namespace velmora::test {
namespace {

class IniFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(IniFixture, ToolRunLeavesExpectedBytes) {
  const std::string& name = GetParam();
  const std::string expected = FixtureExpected(name);
  ASSERT_TRUE(FileExists(FixtureDirectory() + Separator() + name + ".expected"));
  TempDir dir;
  const std::string iniPath = dir.Join("php.ini");
  WriteFileBytes(iniPath, FixtureInput(name));

  ApplyToolCalls(iniPath);

  EXPECT_EQ(ReadFileBytes(iniPath), expected);
  EXPECT_EQ(ListDirectory(dir.Path()), std::vector<std::string>{"php.ini"});
}

INSTANTIATE_TEST_SUITE_P(Fixtures, IniFixture, ::testing::ValuesIn(FixtureNames()),
                         [](const auto& info) { return info.param; });

// A table that lost its files would pass with no case at all.
TEST(IniFixtureTable, IsPresent) { EXPECT_GE(FixtureNames().size(), 30u); }

}  // namespace
}  // namespace velmora::test
