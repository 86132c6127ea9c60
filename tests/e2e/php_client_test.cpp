// Real PHP reads what the tool wrote: every setting of PHP's own sample configurations stays as it
// was, and the two certificate settings read back as the bundle's path, also from directories
// whose names PHP would misread unquoted, and also where an older path was set at the end by hand.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "tool_run.h"

namespace velmora::test {
namespace {

constexpr const char* kPhp = "/usr/bin/php";

struct TPhpReading {
  std::map<std::string, std::string> settings;
  std::string complaints;  // warnings and syntax errors PHP printed
};

TPhpReading ReadWithPhp(const std::string& iniPath) {
  const TRunResult run = RunProcess(kPhp,
                                    {"-c", iniPath, "-r",
                                     "$a = ini_get_all(null, false); ksort($a);"
                                     "foreach ($a as $k => $v) { echo $k, \"\\t\", "
                                     "str_replace(\"\\n\", \"\\\\n\", (string)$v), \"\\n\"; }"},
                                    "/");
  TPhpReading reading;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) {
      reading.complaints += line + "\n";
    } else {
      reading.settings[line.substr(0, tab)] = line.substr(tab + 1);
    }
  }
  reading.complaints += run.err;
  return reading;
}

struct ClientCase {
  const char* name;
  const char* source;         // a configuration PHP ships
  const char* dirName;        // the PHP directory's name
  const char* appended = "";  // lines added at its end first
};

class PhpClientTest : public testing::TestWithParam<ClientCase> {};

TEST_P(PhpClientTest, PhpReadsBothSettingsAndEverythingElseUnchanged) {
  if (Separator() != '/' || !FileExists(kPhp) || !FileExists(GetParam().source)) {
    GTEST_SKIP() << "needs a native build and PHP 8.2";
  }
  TTempDir root;
  const std::string dir = root.Join(GetParam().dirName);
  MakeDir(dir);
  const std::string tool = InstallToolInto(dir);
  const std::string ini = dir + "/php.ini";
  WriteFileBytes(ini, ReadFileBytes(GetParam().source) + GetParam().appended);

  const TPhpReading before = ReadWithPhp(ini);
  ASSERT_EQ(before.complaints, "");
  ASSERT_TRUE(before.settings.count("curl.cainfo")) << "the curl extension is not loaded";

  const TRunResult run = RunProcess(tool, {}, "/");
  const std::string certPath = dir + "/cert/cert.pem";
  ASSERT_EQ(run.out.substr(run.out.rfind("[")),
            "[OK] Patched php.ini with cert path: " + certPath + "\r\n");

  const TPhpReading after = ReadWithPhp(ini);
  EXPECT_EQ(after.complaints, "");
  EXPECT_EQ(after.settings.at("curl.cainfo"), certPath);
  EXPECT_EQ(after.settings.at("openssl.cafile"), certPath);
  auto expected = before.settings;
  expected["curl.cainfo"] = certPath;
  expected["openssl.cafile"] = certPath;
  EXPECT_EQ(after.settings, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PhpClientTest,
    testing::Values(
        ClientCase{"production", "/usr/lib/php/8.2/php.ini-production", "php"},
        ClientCase{"development", "/usr/lib/php/8.2/php.ini-development", "php"},
        ClientCase{"production_x86", "/usr/lib/php/8.2/php.ini-production", "Program Files (x86)"},
        ClientCase{"development_semicolon", "/usr/lib/php/8.2/php.ini-development", "php;8.2"},
        ClientCase{"production_quotes", "/usr/lib/php/8.2/php.ini-production", "it's \"php\" ${x}"},
        // Words PHP reads as a keyword or a constant when they stand between blanks.
        ClientCase{"production_keywords", "/usr/lib/php/8.2/php.ini-production",
                   "PHP on USB no E_ALL"},
        // The fix most users have tried by hand: a line at the end, which lands in [ffi], after
        // [curl], and which PHP reads last.
        ClientCase{"production_hand_fix", "/usr/lib/php/8.2/php.ini-production", "php",
                   "curl.cainfo = \"C:\\old\\cacert.pem\"\n"}),
    [](const testing::TestParamInfo<ClientCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::test
