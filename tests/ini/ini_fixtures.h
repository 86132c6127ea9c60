#pragma once
// The fixture table of the INI document: tests/ini/fixtures/<name>.ini, each with the bytes the
// tool's run must leave (<name>.expected). The files are copied beside the test executable.

#include <string>
#include <vector>

namespace velmora::test {

// The certificate value every fixture's expected output was written for.
inline constexpr const char* kCertValue = "C:\\php\\cert\\cert.pem";

std::string FixtureDirectory();
// The names of the fixtures (without ".ini"), sorted.
std::vector<std::string> FixtureNames();
std::string FixtureInput(const std::string& name);
std::string FixtureExpected(const std::string& name);

// What the tool does to php.ini: open it, set curl.cainfo in [curl] and openssl.cafile in
// [openssl] to `value`, save.
void ApplyToolCalls(const std::string& iniPath, const std::string& value = kCertValue);

}  // namespace velmora::test
