/*
 * Makes a large php.ini text, works out what a complete run must leave of it, and checks how a run
 * ended after its standard output failed. The expected bytes come from the INI document class
 * applied to a scratch copy, so the tool itself is not run for them. Sizes in pages are rounded up
 * from byte counts.
 */
#include "reliability_support.h"

#include <gtest/gtest.h>

#include "ini/ini_file.h"
#include "php/php_value.h"

namespace velmora::test {

std::string LargePhpIni(std::size_t bytes) {
  std::string text = "; Large configuration made for reliability tests\n\n[PHP]\nengine = On\n";
  // The last piece appended may pass `bytes`; the extra room keeps the text from being moved for
  // it.
  text.reserve(bytes + 256);
  // A linear congruential generator: the same values on every system and with every library.
  std::uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so they are dropped.
    return state >> 8;
  };
  bool curlWritten = false;
  for (std::size_t line = 1; text.size() < bytes; ++line) {
    // Tested before the other kinds of line, so it takes the place of whichever was due.
    if (!curlWritten && text.size() >= bytes / 2) {
      text += "\n[curl]\n; certificate bundle for cURL\n;curl.cainfo =\n\n";
      curlWritten = true;
    } else if (line % 400 == 0) {
      text += "\n[Section" + std::to_string(line) + "]\n; settings of part " +
              std::to_string(line / 400) + "\n";
    } else if (line % 97 == 0) {
      text += "\n";
    } else {
      text += "setting" + std::to_string(line) + " = value " + std::to_string(next()) +
              (line % 3 == 0 ? "  \n" : "\n");
    }
  }
  return text;
}

std::string ExpectedPatch(const std::string& original, const std::string& certValue) {
  TTempDir scratch;
  const std::string path = scratch.Join("php.ini");
  WriteFileBytes(path, original);
  // Requires a `certValue` for which PhpIniValue gives a value.
  const std::string value = *PhpIniValue(certValue);
  TIniFile document(path);
  document.ChangeValue("curl", "curl.cainfo", value);
  document.ChangeValue("openssl", "openssl.cafile", value);
  document.Save();
  return ReadFileBytes(path);
}

std::string DirectoryOf(const TPhpDirectory& php) {
  const std::string prefix = php.Prefix();
  return prefix.substr(0, prefix.size() - 1);
}

// Rounds up: 0 bytes take 0 pages, 4096 take 1 and 4097 take 2.
unsigned long Pages(std::size_t bytes) { return static_cast<unsigned long>((bytes + 4095) / 4096); }

unsigned long ToolPages() { return Pages(ReadFileBytes(BuiltToolPath()).size()); }

void ExpectStandardOutputFailureReport(const TRunResult& run) {
  EXPECT_EQ(run.exitCode, 217);
  // Searching from position 0 accepts the report only at the very start of standard error.
  EXPECT_EQ(run.err.rfind("An unhandled exception occurred at $", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("\r\nEInOutError: Disk Full\r\n"), std::string::npos) << run.err;
}

}  // namespace velmora::test
