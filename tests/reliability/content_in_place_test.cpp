// Failures that come after php.ini already holds its new content, made with strace's system-call
// fault injection: they must not be reported as a failed patch ("[ERROR]" means php.ini is as
// before). The call to fail is found by a first, traced run of the same kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_injection.h"
#include "reliability_support.h"

namespace velmora::test {
namespace {

using Names = std::vector<std::string>;

const char kPhpIni[] = "[PHP]\nengine = On\n\n[curl]\n;curl.cainfo =\n";

std::string ToolIn(const TPhpDirectory& php) {
  return php.At(std::string("velmora") + ExecutableSuffix());
}

// Puts the PHP directory back to php.ini alone, as it was before a run.
void Reset(const TPhpDirectory& php) {
  for (const std::string& name : php.Entries()) RemoveTree(php.At(name));
  WriteFileBytes(php.At("php.ini"), kPhpIni);
}

// The position (from 1) of the last of `calls` that holds `text`; 0 when none does.
std::size_t LastCallWith(const std::vector<std::string>& calls, const std::string& text) {
  std::size_t found = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].find(text) != std::string::npos) found = i + 1;
  }
  return found;
}

TEST(ContentInPlace, DirectoryThatCannotBeSyncedAfterTheRenameIsStillAPatchedRun) {
  TPhpDirectory php;
  Reset(php);
  const std::vector<std::string> calls = TraceSystemCalls(ToolIn(php), "/", "fsync");
  if (calls.empty()) GTEST_SKIP() << "cannot trace system calls here";
  // The last sync of the PHP directory itself: the one after php.ini's rename.
  const std::size_t directorySync = LastCallWith(calls, DirectoryOf(php).append(">)"));
  ASSERT_GT(directorySync, 0u) << "no sync of the directory among " << calls.size() << " calls";

  Reset(php);
  const TFaultRun run = RunWithSystemCallFailing(ToolIn(php), "/", "fsync", directorySync, "EIO");
  ASSERT_TRUE(run.supported);
  EXPECT_EQ(run.result.exitCode, 0);
  EXPECT_EQ(run.result.out, php.Banner() + php.OkLine());
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), ExpectedPatch(kPhpIni, php.CertValue()));
  EXPECT_EQ(ReadFileBytes(php.At("php.ini.bak")), kPhpIni);
  EXPECT_EQ(php.Entries(), (Names{"cert", "php.ini", "php.ini.bak"}));
}

// The "[OK]" line fails once and standard output would take the next line: a failed patch line
// there would claim that a patched php.ini is as before.
TEST(ContentInPlace, OkLineThatFailsOnceIsAnOutputFailureWithTheJobDone) {
  TPhpDirectory php;
  Reset(php);
  const std::vector<std::string> calls = TraceSystemCalls(ToolIn(php), "/", "write");
  if (calls.empty()) GTEST_SKIP() << "cannot trace system calls here";
  const std::size_t okWrite = LastCallWith(calls, "\"[OK] ");
  ASSERT_GT(okWrite, 0u) << "no write of the [OK] line among " << calls.size() << " calls";

  Reset(php);
  const TFaultRun run = RunWithSystemCallFailing(ToolIn(php), "/", "write", okWrite, "ENOSPC");
  ASSERT_TRUE(run.supported);
  EXPECT_EQ(run.result.out, php.Banner());
  ExpectStandardOutputFailureReport(run.result);
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), ExpectedPatch(kPhpIni, php.CertValue()));
  EXPECT_EQ(ReadFileBytes(php.At("php.ini.bak")), kPhpIni);
  EXPECT_EQ(php.Entries(), (Names{"cert", "php.ini", "php.ini.bak"}));
}

}  // namespace
}  // namespace velmora::test
