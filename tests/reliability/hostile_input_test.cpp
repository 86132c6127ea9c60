// php.ini files that no configuration should be, and some that are: garbage, zero bytes, a lone
// byte-order mark, text that is not what its mark says. Each gets one clear result line, and
// nothing the file held is lost: the patch keeps every line, or the file is left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ini/ini_file.h"
#include "ini_lines.h"
#include "php/php_value.h"
#include "reliability_support.h"

namespace velmora::test {
namespace {

using namespace std::string_literals;
using Names = std::vector<std::string>;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

struct InputCase {
  const char* name;
  std::string bytes;
  // Where PHP stops reading the file ahead of the settings, the tool's check refuses it with this
  // reason and leaves it as it was; null where PHP reads it and it is patched.
  const char* refusal = nullptr;
};

// Bytes of every value from a fixed seed, none of which begins a byte-order mark.
std::string Garbage(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 2463534242u;
  for (char& b : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    b = static_cast<char>(state & 0xFF);
  }
  bytes[0] = 'g';
  return bytes;
}

// The value of `key` in `section` as the INI document reads php.ini back; "(none)" when missing.
std::string ReadBack(const std::string& path, const std::string& section, const std::string& key) {
  TIniFile document(path);
  const TIniFileSection* found = document.FindSection(section);
  const TIniFileKey* entry = found != nullptr ? TIniFile::FindKey(found->Entries, key) : nullptr;
  return entry != nullptr ? std::string(entry->KeyValue) : "(none)";
}

// Text in the working code page (no mark, or the UTF-8 mark where that code page is UTF-8, as
// on POSIX and with the tool's manifest on Windows) passes into the document byte for byte,
// whatever it holds: malformed sequences are not repaired, nor is anything dropped. What PHP
// cannot read as far as the settings is refused, with the line at fault named.
class PatchedInputTest : public testing::TestWithParam<InputCase> {};

TEST_P(PatchedInputTest, GetsBothSettingsAndKeepsEveryLineOrIsLeftAsItWas) {
  const std::string& input = GetParam().bytes;
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini"), input);
  const TRunResult run = php.Run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(ReadFileBytes(php.At("php.ini.bak")) == input);
  EXPECT_EQ(php.Entries(), (Names{"cert", "php.ini", "php.ini.bak"}));
  if (GetParam().refusal != nullptr) {
    EXPECT_EQ(run.out,
              php.Banner() + "[ERROR] Failed to patch php.ini: " + GetParam().refusal + "\r\n");
    EXPECT_TRUE(ReadFileBytes(php.At("php.ini")) == input);
    return;
  }
  EXPECT_EQ(run.out, php.Banner() + php.OkLine());
  const std::string saved = ReadFileBytes(php.At("php.ini"));
  const std::size_t mark = input.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
  EXPECT_EQ(saved.substr(0, mark), input.substr(0, mark));
  EXPECT_EQ(FirstLostLine(input.substr(mark), saved.substr(mark)), std::nullopt);
  const std::string value = *PhpIniValue(php.CertValue());
  EXPECT_EQ(ReadBack(php.At("php.ini"), "curl", "curl.cainfo"), value);
  EXPECT_EQ(ReadBack(php.At("php.ini"), "openssl", "openssl.cafile"), value);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PatchedInputTest,
    testing::Values(
        InputCase{"binary_garbage", Garbage(std::size_t{256} * 1024),
                  "line 1 has a syntax error (unexpected '~' where a name should begin), so PHP "
                  "ignores every setting after it; remove the '~' or put a name ahead of it"},
        // PHP's reading of a NUL byte in a bare value is erratic, and from 8.3 one where a name
        // should be ends the reading (after the header on line 1 here): no change of it can be
        // verified. A file of NUL bytes alone would hide the settings from PHP 8.3 and later.
        InputCase{"zero_bytes", "[PHP]\0\0\nkey=\0value\n\0\0\0\n[curl]\n;x\0\n\0"s,
                  "PHP 8.3 and later stop reading at line 1: a NUL byte in a name ends the reading "
                  "there, silently; remove the NUL byte, as what follows it is not read, so the "
                  "change cannot be verified"},
        InputCase{"only_zero_bytes", std::string(4096, '\0'),
                  "PHP 8.3 and later stop reading at line 1: a NUL byte in a name ends the reading "
                  "there, silently; remove the NUL byte, as what follows it is not read, so the "
                  "change cannot be verified"},
        InputCase{"control_bytes_and_lone_returns", "\x01\x02\r\r\r[\x7F]\r=\x1B\x08\r\x0C\x0B",
                  "line 5 has a syntax error (unexpected '=' where a name should begin), so PHP "
                  "ignores every setting after it; remove the '=' or put a name ahead of it"},
        InputCase{"brackets_and_separators", "[\n]\n=\n;\n[]\n[[]]\n==\n;=\n]x[\n[curl\ncurl]\n",
                  "line 1 has a syntax error (a '[' header that is not closed on its line), so PHP "
                  "ignores every setting after it; close the header with ']' on its line, or put "
                  "';' ahead of it to make the line a comment"},
        InputCase{"long_line_without_line_end", "k=" + std::string(3 << 20, 'v')},
        InputCase{"malformed_utf8_without_mark", "[PHP]\nname=\xC3\x28\xFF\xFE\xED\xA0\x80\n",
                  "line 2 has a syntax error ('(' inside a value), so PHP ignores every setting "
                  "after it; put the whole value in double quotes"},
        InputCase{"utf8_mark_with_malformed_sequences",
                  "\xEF\xBB\xBF[PHP]\nbad=\xC3\x28 \xED\xA0\x80 \xC0\xAF\n\xFF=\xFE\ncut=\xE2\x82",
                  "line 2 has a syntax error ('(' inside a value), so PHP ignores every setting "
                  "after it; put the whole value in double quotes"},
        // The same malformed bytes where PHP reads them: the bytes pass unchanged.
        InputCase{"malformed_utf8_php_reads", "[PHP]\nname=\xC3\x41\xFF\xFE\xED\xA0\x80\n"}),
    [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// UTF-16 text that cannot pass into the working code page whole: loading stops with an error that
// names the file, before anything is written; the backup is already taken.
struct RefusedCase {
  const char* name;
  std::string bytes;
  const char* reason;
};

class RefusedInputTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedInputTest, IsReportedAndLeftAsItWas) {
  const RefusedCase& c = GetParam();
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini"), c.bytes);
  const TRunResult run = php.Run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, php.Banner() + "[ERROR] Failed to patch php.ini: Unable to read file \"" +
                         php.At("php.ini") + "\": " + c.reason + "\r\n");
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), c.bytes);
  EXPECT_EQ(ReadFileBytes(php.At("php.ini.bak")), c.bytes);
  EXPECT_EQ(php.Entries(), (Names{"cert", "php.ini", "php.ini.bak"}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedInputTest,
    testing::Values(
        RefusedCase{"utf16le_of_odd_length", "\xFF\xFE[\0a\0]\0\n"s,
                    "the UTF-16 text ends in half a character"},
        RefusedCase{"utf16be_of_odd_length", "\xFE\xFF\0[\0a\0]\0"s,
                    "the UTF-16 text ends in half a character"},
        RefusedCase{"utf16le_lone_surrogate", "\xFF\xFE[\0a\0]\0\n\0\x00\xD8x\0"s,
                    "the text holds characters that have no exact form in the working code page"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Files with nothing in them but perhaps a mark: the two sections are made; a mark stays a mark,
// and UTF-16 becomes UTF-8, which PHP can read.
struct EmptyCase {
  const char* name;
  std::string bytes;
  std::string markAfter;
};

class EmptyInputTest : public testing::TestWithParam<EmptyCase> {};

TEST_P(EmptyInputTest, GetsExactlyTheTwoSections) {
  const EmptyCase& c = GetParam();
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini"), c.bytes);
  const TRunResult run = php.Run();
  EXPECT_EQ(run.out, php.Banner() + php.OkLine());
  const std::string value = *PhpIniValue(php.CertValue());
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), c.markAfter + "[curl]\r\ncurl.cainfo=" + value +
                                                  "\r\n\r\n[openssl]\r\nopenssl.cafile=" + value +
                                                  "\r\n");
  EXPECT_EQ(ReadFileBytes(php.At("php.ini.bak")), c.bytes);
  EXPECT_EQ(php.Entries(), (Names{"cert", "php.ini", "php.ini.bak"}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, EmptyInputTest,
    testing::Values(EmptyCase{"size_zero", "", ""},
                    EmptyCase{"blank_lines_only", " \n\t\r\n\r", ""},
                    EmptyCase{"utf8_mark_alone", "\xEF\xBB\xBF", "\xEF\xBB\xBF"},
                    EmptyCase{"utf16le_mark_alone", "\xFF\xFE", "\xEF\xBB\xBF"},
                    EmptyCase{"utf16be_mark_alone", "\xFE\xFF", "\xEF\xBB\xBF"}),
    [](const testing::TestParamInfo<EmptyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::test
