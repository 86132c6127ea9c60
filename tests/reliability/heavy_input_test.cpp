// php.ini files far beyond any real configuration: a line of 100 MiB and a million sections. The
// tool patches them like any other, and every byte of the original is in the backup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "php/php_value.h"
#include "reliability_support.h"

namespace velmora::test {
namespace {

using Names = std::vector<std::string>;

// What the tool appends after the last section of a file that has neither of its sections.
std::string AddedSections(const TPhpDirectory& php) {
  const std::string value = *PhpIniValue(php.CertValue());
  return "[curl]\r\ncurl.cainfo=" + value + "\r\n\r\n[openssl]\r\nopenssl.cafile=" + value + "\r\n";
}

void ExpectPatched(const TPhpDirectory& php, const std::string& input, const std::string& patched) {
  const TRunResult run = php.Run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out,
            php.Banner() + "[OK] Patched php.ini with cert path: " + php.CertValue() + "\r\n");
  // Compared whole, but never printed: a failure would print hundreds of megabytes.
  const std::string saved = ReadFileBytes(php.At("php.ini"));
  EXPECT_TRUE(saved == patched) << saved.size() << " bytes instead of " << patched.size();
  EXPECT_TRUE(ReadFileBytes(php.At("php.ini.bak")) == input);
  EXPECT_EQ(php.Entries(), (Names{"cert", "php.ini", "php.ini.bak"}));
}

TEST(HeavyInput, LineOf100MiBIsKeptWhole) {
  TPhpDirectory php;
  std::string input = "huge=";
  input.reserve(input.size() + (100u << 20));
  // Letters only: PHP reads them as a plain value, where most punctuation would be a syntax error
  // that drops every setting after it, and the run would rightly refuse.
  for (std::size_t i = 0; input.size() < (100u << 20); ++i)
    input += static_cast<char>('a' + i % 26);
  WriteFileBytes(php.At("php.ini"), input);
  // A line ahead of every header stays at the top, with no empty line after it.
  ExpectPatched(php, input, input + "\r\n" + AddedSections(php));
}

TEST(HeavyInput, MillionSectionsAreAllKept) {
  TPhpDirectory php;
  std::string input;
  std::string patched;
  for (int i = 0; i < 1000000; ++i) {
    const std::string name = "[s" + std::to_string(i) + "]";
    input += name + "\nk = v\n";
    patched += name + "\r\nk=v\r\n\r\n";
  }
  WriteFileBytes(php.At("php.ini"), input);
  ExpectPatched(php, input, patched + AddedSections(php));
}

}  // namespace
}  // namespace velmora::test
