// Real PHP reads what the tool writes: every fixture PHP reads without complaint must still read
// without complaint after the tool's run, all the way to the [openssl] section at its end.
#include <gtest/gtest.h>

#include "ini_fixtures.h"
#include "platform/path_rules.h"
#include "test_support.h"

namespace velmora::test {
namespace {

constexpr const char* kPhp = "/usr/bin/php";

// What PHP says when it reads `iniPath` as its php.ini and prints openssl.cafile.
std::string PhpReading(const std::string& iniPath, const std::string& workingDir) {
  const TRunResult result = RunProcess(
      kPhp, {"-n", "-c", iniPath, "-r", "echo get_cfg_var('openssl.cafile');"}, workingDir);
  return result.out + result.err;
}

bool Complains(const std::string& output) {
  return output.find("syntax error") != std::string::npos ||
         output.find("PHP Warning") != std::string::npos;
}

class PhpReadsFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(PhpReadsFixture, OutputReadsCleanWhereInputDid) {
  // PHP is a native program of this system; the Windows build's tests cannot launch it.
  if (NativePathStyle() != TPathStyle::Posix || !FileExists(kPhp)) GTEST_SKIP() << "no PHP here";
  TTempDir dir;
  const std::string iniPath = dir.Join("php.ini");
  WriteFileBytes(iniPath, IniFixtures().Input(GetParam()));
  const std::string before = PhpReading(iniPath, dir.Path());
  if (Complains(before)) GTEST_SKIP() << "PHP cannot read the input either: " << before;

  ApplyToolCalls(iniPath);

  const std::string after = PhpReading(iniPath, dir.Path());
  EXPECT_FALSE(Complains(after)) << after;
  EXPECT_EQ(after, kCertValue);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PhpReadsFixture, ::testing::ValuesIn(IniFixtures().Names()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace velmora::test
