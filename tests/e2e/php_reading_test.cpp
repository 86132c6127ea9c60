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
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini"), GetParam().ini);
  const TRunResult run = php.Run();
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
                    "no setting after it exists; put the value in double quotes"},
        // PHP warns at start-up and drops every later setting.
        RefusedCase{"line_of_a_lone_bracket", "[PHP]\nengine = On\n[\nmemory_limit = 128M\n",
                    "line 3 has a syntax error (a '[' header that is not closed on its line), so "
                    "PHP ignores every setting after it; close the header with ']' on its line, or "
                    "put ';' ahead of it to make the line a comment"},
        // The global curl.cainfo the change adds would make PHP take the section named like it
        // for global settings (curl.cainfo = /evil.pem, memory_limit = 1M): not to be verified.
        RefusedCase{"host_section_named_like_a_setting",
                    "[PHP]\nmemory_limit = 128M\n[HOST=curl.cainfo]\nmemory_limit = 1M\n"
                    "curl.cainfo = /evil.pem\n",
                    "with the change, line 3: the header [HOST=curl.cainfo] may be named like an "
                    "earlier setting 'curl.cainfo', and then PHP reads the settings after it as "
                    "global ones; rename the setting or the header, as how PHP reads the file from "
                    "there is not known, so the change cannot be verified"},
        // PHP files this section globally, as /www was set first.
        RefusedCase{
            "path_section_named_like_an_earlier_setting",
            "/www = 1\n[PATH=/www]\ncurl.cainfo = /old\n",
            "line 2: the header [PATH=/www] may be named like an earlier setting '/www', and then "
            "PHP reads the settings after it as global ones; rename the setting or the header, as "
            "how PHP reads the file from there is not known, so the change cannot be verified"},
        // Whether the header scopes what follows cannot be told.
        RefusedCase{"header_named_by_a_variable", "[${X}]\nx = 1\nOn",
                    "line 1: the header [${X}] takes part of its name from ${...}, so whether it "
                    "makes the settings after it per-directory or per-host cannot be told; write "
                    "the header's name without ${...}, as how PHP reads the file from there is not "
                    "known, so the change cannot be verified"},
        // PHP does not start at all with these: "Out of memory", or a crash.
        RefusedCase{"variable_naming_an_array", "arr[a]=1\nx = ${arr}\n",
                    "line 2: ${arr} names an array, so PHP does not start at all (it runs out of "
                    "memory); name a setting of a single value in the ${...}, or remove it"},
        RefusedCase{"variable_naming_a_path_section", "[PATH=/a]\nk=1\n[curl]\nx = ${/a}\n",
                    "line 4: ${/a} names an array, so PHP does not start at all (it runs out of "
                    "memory); name a setting of a single value in the ${...}, or remove it"},
        RefusedCase{"append_past_the_largest_key", "a[9223372036854775807]=1\na[]=2\n",
                    "line 2: a[] appends past the largest key an array can hold, so PHP does not "
                    "start at all (it crashes); give the [] a key of its own, or remove the line"},
        // Only some versions read these otherwise, and the refusal names them: PHP 8.3 and later
        // stop at a fallback after a one-byte name or at a ] in a name, where the versions before
        // read a name; 7.4 and 8.0 read a quote on past the " after an escaped \.
        RefusedCase{
            "fallback_after_a_one_byte_name", "[PHP]\nk = ${X:-}\n[curl]\n;curl.cainfo =\n",
            "PHP 8.3 and later stop reading at line 2: `${X:-}` is a syntax error there (a name "
            "before `:-` has two bytes at least); give the name before `:-` two bytes at least"},
        RefusedCase{"bracket_in_a_variable_name", "[PHP]\nk = ${A]B}\n[curl]\n",
                    "PHP 8.3 and later stop reading at line 2: `${A]B}` is a syntax error there (a "
                    "name there holds no `]`); remove the `]`"},
        RefusedCase{"quote_after_an_escaped_backslash",
                    "[PHP]\nerror_log = \"C:\\\\logs\\\\\" ; the log\n[curl]\n",
                    "PHP 7.4 and 8.0 read on past the `\\\\\"` on line 2, which ends a quote only "
                    "at a line end for them; end the line right after that quote, as what they "
                    "read from there is not known, so the change cannot be verified"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(MultiLineValue, IsKeptAsItIsAndPhpReadsItExactlyAsBefore) {
  const std::string ini =
      "[PHP]\nfoo = \"line1\n\n   line2\"\nbar = 'a\r\nb'\nengine = On\n[curl]\n";
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini"), ini);
  const TRunResult run = php.Run();
  ASSERT_EQ(run.out, php.Banner() + php.OkLine());
  if (!HasPhp()) GTEST_SKIP() << "no PHP here to read the result";
  const std::vector<TPhpReading> readings = ReadWithPhp({php.At("php.ini.bak"), php.At("php.ini")},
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
