#pragma once
// The fixture table of the INI document: tests/ini/fixtures/<name>.ini, each with the bytes the
// document's two SetValue calls and Save must leave (<name>.expected).

#include <string>

#include "fixture_table.h"

namespace velmora::test {

// The certificate value every fixture's expected output was written for.
inline constexpr const char* kCertValue = "C:\\php\\cert\\cert.pem";

inline TFixtureTable IniFixtures() { return TFixtureTable("ini_fixtures"); }

// The document's own way to set the two settings: open `iniPath`, set curl.cainfo in [curl] and
// openssl.cafile in [openssl] to `value` with SetValue, save.
void ApplyToolCalls(const std::string& iniPath, const std::string& value = kCertValue);

}  // namespace velmora::test
