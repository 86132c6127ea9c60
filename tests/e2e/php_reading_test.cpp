// The built tool on php.ini files that PHP reads otherwise than their lines suggest. Where PHP
// would not read the settings after the change, the run ends with the error line naming the line
// of php.ini at fault, and php.ini is unchanged; a value that runs over several lines is kept as
// it is, and PHP reads it exactly as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "php_cli.h"
#include "tool_run.h"

namespace velmora::test {
namespace {

struct RefusedCase {
  const char* name;
  const char* ini;
  const char* message;
};

class RefusedPhpIni : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedPhpIni, EndsWithTheErrorLineAndPhpIniUnchanged) {
  PhpDirectory php;
  WriteFileBytes(php.At("php.ini"), GetParam().ini);
  const RunResult run = php.Run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out,
            php.Banner() + "[ERROR] Failed to patch php.ini: " + GetParam().message + "\r\n");
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), GetParam().ini);
  // The backup is taken before the check: an exact copy.
  EXPECT_EQ(ReadFileBytes(php.At("php.ini.bak")), GetParam().ini);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedPhpIni,
    testing::Values(
        // PHP reads sendmail_from as "o" and takes the rest of the file as an open quote.
        RefusedCase{"apostrophe_in_a_value",
                    "[PHP]\nengine = On\n\n[mail function]\nsendmail_from = o'neil@example.com\n"
                    "\n[curl]\n;curl.cainfo =\n",
                    "line 5 holds a ' that is never closed, so PHP silently stops reading there: "
                    "no setting after it exists"},
        // PHP warns at start-up and drops every later setting.
        RefusedCase{"line_of_a_lone_bracket", "[PHP]\nengine = On\n[\nmemory_limit = 128M\n",
                    "line 3 has a syntax error (a '[' header that is not closed on its line), so "
                    "PHP ignores every setting after it"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(MultiLineValue, IsKeptAsItIsAndPhpReadsItExactlyAsBefore) {
  const std::string ini =
      "[PHP]\nfoo = \"line1\n\n   line2\"\nbar = 'a\r\nb'\nengine = On\n[curl]\n";
  PhpDirectory php;
  WriteFileBytes(php.At("php.ini"), ini);
  const RunResult run = php.Run();
  ASSERT_EQ(run.out, php.Banner() + php.OkLine());
  if (!HasPhp()) GTEST_SKIP() << "no PHP here to read the result";
  const std::vector<PhpReading> readings = ReadWithPhp({php.At("php.ini.bak"), php.At("php.ini")},
                                                       {"foo", "bar", "engine", "curl.cainfo"});
  ASSERT_EQ(readings.size(), 2u);
  EXPECT_EQ(readings[0].values.at("foo"), "line1\n\n   line2");
  EXPECT_EQ(readings[0].values.at("bar"), "a\r\nb");
  for (const char* name : {"foo", "bar", "engine"}) {
    EXPECT_EQ(readings[1].values.at(name), readings[0].values.at(name)) << name;
  }
  EXPECT_EQ(readings[1].values.at("curl.cainfo"), php.CertValue());
  EXPECT_EQ(readings[1].complaints, "");
}

}  // namespace
}  // namespace velmora::test
