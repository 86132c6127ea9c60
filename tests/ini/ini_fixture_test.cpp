// The table of fixtures: each input file, after the document's two SetValue calls and Save, must
// hold exactly its expected bytes, with nothing else left in the directory.
#include <gtest/gtest.h>

#include "ini/ini_file.h"
#include "ini_fixtures.h"
#include "test_support.h"

namespace velmora::test {
namespace {

class IniFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(IniFixture, ToolRunLeavesExpectedBytes) {
  const std::string& name = GetParam();
  const std::string expected = IniFixtures().Expected(name);
  ASSERT_TRUE(FileExists(IniFixtures().ExpectedPath(name)));
  TTempDir dir;
  const std::string iniPath = dir.Join("php.ini");
  WriteFileBytes(iniPath, IniFixtures().Input(name));

  ApplyToolCalls(iniPath);

  EXPECT_EQ(ReadFileBytes(iniPath), expected);
  EXPECT_EQ(ListDirectory(dir.Path()), std::vector<std::string>{"php.ini"});
}

// The same document in memory gives the same bytes, and then reads them back as a file would.
TEST_P(IniFixture, InMemoryTheSameBytes) {
  const std::string& name = GetParam();
  TMemoryIniFile document(IniFixtures().Input(name));
  document.ChangeValue("curl", "curl.cainfo", kCertValue);
  document.ChangeValue("openssl", "openssl.cafile", kCertValue);
  const std::string saved = document.Save();
  EXPECT_EQ(saved, IniFixtures().Expected(name));
  const TMemoryIniFile reloaded(saved);
  EXPECT_EQ(document.Sections().size(), reloaded.Sections().size());
  EXPECT_EQ(document.Save(), saved);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, IniFixture, ::testing::ValuesIn(IniFixtures().Names()),
                         [](const auto& info) { return info.param; });

// A table that lost its files would pass with no case at all.
TEST(IniFixtureTable, IsPresent) { EXPECT_GE(IniFixtures().Names().size(), 30u); }

}  // namespace
}  // namespace velmora::test
