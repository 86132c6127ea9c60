#pragma once
// Documents and expectations for runs of the built tool on large, odd or failing php.ini files.

#include <string>

#include "test_support.h"
#include "tool_run.h"

namespace velmora::test {

// A php.ini of about `bytes` bytes, the same for the same size: sections of settings written with
// blanks around '=', comments and blank lines, a [curl] section near the middle with only a
// commented-out curl.cainfo, and no [openssl] section. So both settings are added, and the tool's
// save gives a file unlike the original.
std::string LargePhpIni(std::size_t bytes);

// What php.ini holds after a complete run of the tool, when it held `original` and the tool's
// certificate path is `certValue`. Worked out with the INI document itself, in a scratch
// directory.
std::string ExpectedPatch(const std::string& original, const std::string& certValue);

// The directory of `php`, without a trailing separator.
std::string DirectoryOf(const TPhpDirectory& php);

// The space the built tool takes on a small disk, in pages of 4 KiB.
unsigned long ToolPages();

// The pages of 4 KiB that `bytes` bytes of a file take.
unsigned long Pages(std::size_t bytes);

// Expects the report of an error that no handler took, from a write to standard output that
// failed: exit code 217, the report on standard error naming EInOutError "Disk Full".
void ExpectStandardOutputFailureReport(const TRunResult& run);

}  // namespace velmora::test
