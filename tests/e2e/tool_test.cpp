// The built tool, run in real temporary PHP directories: output byte for byte, exit code, and
// what it leaves on disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_injection.h"
#include "platform/run_lock.h"
#include "tool_run.h"

namespace velmora::test {
namespace {

using Names = std::vector<std::string>;

const char kPhpIni[] =
    "[PHP]\n"
    "; main switches\n"
    "engine = On\n"
    "   memory_limit=128M\n"
    "\n"
    "[curl]\n"
    "; certificate bundle for cURL\n"
    ";curl.cainfo =\n"
    "\n"
    "[Date]\n"
    "date.timezone = UTC\n";

std::string PatchedIni(const std::string& value) {
  return "[PHP]\r\n; main switches\r\nengine=On\r\nmemory_limit=128M\r\n\r\n"
         "[curl]\r\n; certificate bundle for cURL\r\n;curl.cainfo =\r\ncurl.cainfo=" +
         value + "\r\n\r\n[Date]\r\ndate.timezone=UTC\r\n\r\n[openssl]\r\nopenssl.cafile=" + value +
         "\r\n";
}

TEST(Tool, PatchesPhpIniMakesCertDirectoryAndBackupAndReportsOk) {
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini"), kPhpIni);
  const TRunResult run = php.Run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, php.Banner() + php.OkLine());
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), PatchedIni(php.CertValue()));
  EXPECT_EQ(ReadFileBytes(php.At("php.ini.bak")), kPhpIni);
  EXPECT_TRUE(DirectoryExists(php.At("cert")));
  EXPECT_FALSE(FileExists(php.At("cert") + Separator() + "cert.pem"));  // only named, never made
  EXPECT_EQ(php.Entries(), (Names{"cert", "php.ini", "php.ini.bak"}));
}

TEST(Tool, SecondRunGivesTheSameOutputAndBytesAndKeepsTheFirstBackup) {
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini"), kPhpIni);
  const TRunResult first = php.Run();
  const std::string afterFirst = ReadFileBytes(php.At("php.ini"));
  const TRunResult second = php.Run({}, {"--ignored", "argument"});
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), afterFirst);
  EXPECT_EQ(ReadFileBytes(php.At("php.ini.bak")), kPhpIni);
  EXPECT_EQ(php.Entries(), (Names{"cert", "php.ini", "php.ini.bak"}));
}

TEST(Tool, RunFromTheRootOfItsDrivePatchesAsFromAnywhereElse) {
  // A drive's root answers queries in its own way (wine marks the one mapped to "/" as a reparse
  // point that holds no reparse data); it is also where a drive-relative name leads from another
  // drive's current directory.
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini"), kPhpIni);
  const std::string root = php.Prefix().substr(0, php.Prefix().find(Separator()) + 1);
  const TRunResult run = php.RunFrom(root);
  EXPECT_EQ(run.out, php.Banner() + php.OkLine());
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), PatchedIni(php.CertValue()));
  EXPECT_EQ(php.Entries(), (Names{"cert", "php.ini", "php.ini.bak"}));
}

TEST(Tool, MissingPhpIniWarnsAndChangesNothing) {
  TPhpDirectory php;
  const TRunResult run = php.Run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, php.Banner() + "[WARN] php.ini not found: " + php.Prefix() + "php.ini\r\n");
  EXPECT_EQ(php.Entries(), Names{});
}

TEST(Tool, DirectoryNamedPhpIniIsNoPhpIni) {
  TPhpDirectory php;
  MakeDir(php.At("php.ini"));
  const TRunResult run = php.Run();
  EXPECT_EQ(run.out, php.Banner() + "[WARN] php.ini not found: " + php.Prefix() + "php.ini\r\n");
  EXPECT_EQ(php.Entries(), Names{"php.ini"});
}

TEST(Tool, FileNamedCertStopsBeforeBackupAndPatch) {
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini"), kPhpIni);
  WriteFileBytes(php.At("cert"), "in the way");
  const TRunResult run = php.Run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, php.Banner() + "[ERROR] Cannot create cert directory: " + php.Prefix() +
                         "cert" + Separator() + "\r\n");
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), kPhpIni);
  EXPECT_EQ(php.Entries(), (Names{"cert", "php.ini"}));
}

TEST(Tool, ExistingBackupIsNeverReplacedEvenWhenItDiffers) {
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini"), kPhpIni);
  WriteFileBytes(php.At("php.ini.bak"), "an older backup");
  MakeDir(php.At("cert"));
  const TRunResult run = php.Run();
  EXPECT_EQ(run.out, php.Banner() + php.OkLine());
  EXPECT_EQ(ReadFileBytes(php.At("php.ini.bak")), "an older backup");
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), PatchedIni(php.CertValue()));
}

// Something at the backup's name that no file can take the place of. Without a backup the original
// could never be had back, so php.ini is not rewritten; the line says what stands in the way.
struct ObstacleCase {
  const char* name;
  const char* linkTarget;  // null: a folder stands there; else a link to this name beside it
  const char* words;
};

class BackupNameObstacleTest : public testing::TestWithParam<ObstacleCase> {};

TEST_P(BackupNameObstacleTest, StopsTheRunNamingWhatStandsThereAndPhpIniUnchanged) {
  const ObstacleCase& c = GetParam();
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini"), kPhpIni);
  if (c.linkTarget == nullptr) {
    MakeDir(php.At("php.ini.bak"));
  } else {
    MakeDir(php.At("folder"));
    if (!MakeSymbolicLink(php.At(c.linkTarget), php.At("php.ini.bak"))) {
      GTEST_SKIP() << "cannot make a symbolic link here";
    }
  }
  const TRunResult run = php.Run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, php.Banner() + "[ERROR] Failed to patch php.ini: Unable to create file \"" +
                         php.At("php.ini.bak") + "\": " + c.words + "\r\n");
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), kPhpIni);
  Names entries{"cert", "php.ini", "php.ini.bak"};  // no temporary left
  if (c.linkTarget != nullptr) entries.insert(entries.begin() + 1, "folder");
  EXPECT_EQ(php.Entries(), entries);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BackupNameObstacleTest,
    testing::Values(
        ObstacleCase{"folder", nullptr,
                     "a folder of that name is in the way: move it away and run again"},
        ObstacleCase{"link_to_nothing", "gone.ini",
                     "a link of that name to a missing file is in the way: remove it and run "
                     "again"},
        ObstacleCase{"link_to_a_folder", "folder",
                     "a link of that name to a folder is in the way: remove it and run again"}),
    [](const testing::TestParamInfo<ObstacleCase>& info) { return std::string(info.param.name); });

// Where the run lock is a file beside php.ini (Windows), a folder of its name would hold off every
// run for ever: the line names it. Elsewhere the lock is no file, and such a folder is nothing to
// the run.
TEST(Tool, FolderAtTheRunLocksNameIsNamedOrIsNothingToTheRun) {
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini"), kPhpIni);
  MakeDir(php.At("php.ini.velmora-lock"));
  const TRunResult run = php.Run();
  EXPECT_EQ(run.exitCode, 0);
  if (TRunLock::PlaceOf(php.At("php.ini")) != php.At("php.ini")) {
    EXPECT_EQ(run.out, php.Banner() + php.OkLine());
    EXPECT_EQ(ReadFileBytes(php.At("php.ini")), PatchedIni(php.CertValue()));
    return;
  }
  EXPECT_EQ(run.out, php.Banner() + "[ERROR] Failed to patch php.ini: Unable to create file \"" +
                         php.At("php.ini.velmora-lock") +
                         "\": a folder of that name is in the way: move it away and run again\r\n");
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), kPhpIni);
  EXPECT_EQ(php.Entries(), (Names{"php.ini", "php.ini.velmora-lock"}));
}

TEST(Tool, UnwritablePhpIniIsReportedAndKeptWhole) {
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini"), kPhpIni);
  if (!SetImmutable(php.At("php.ini"), true)) GTEST_SKIP() << "cannot make a file immutable here";
  const TRunResult run = php.Run();
  SetImmutable(php.At("php.ini"), false);
  EXPECT_EQ(run.exitCode, 0);
  const std::string expectedStart =
      php.Banner() + "[ERROR] Failed to patch php.ini: " + "Unable to create file \"" +
      php.At("php.ini") + "\": ";
  EXPECT_EQ(run.out.rfind(expectedStart, 0), 0u) << run.out;
  EXPECT_EQ(run.out.find("\r\n", expectedStart.size()), run.out.size() - 2);  // one line only
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), kPhpIni);
  EXPECT_EQ(ReadFileBytes(php.At("php.ini.bak")), kPhpIni);
  EXPECT_EQ(php.Entries(), (Names{"cert", "php.ini", "php.ini.bak"}));
}

void ExpectUnhandledReport(const TRunResult& run) {
  EXPECT_EQ(run.exitCode, 217);
  const std::string head = "An unhandled exception occurred at $";
  ASSERT_EQ(run.err.rfind(head, 0), 0u) << run.err;
  const std::size_t lineEnd = run.err.find("\r\n");
  ASSERT_EQ(lineEnd, head.size() + 16 + 1);  // 16 hex digits and a colon
  EXPECT_EQ(run.err[lineEnd - 1], ':');
  EXPECT_EQ(run.err.substr(lineEnd + 2, 24), "EInOutError: Disk Full\r\n");
  EXPECT_EQ(run.err.substr(run.err.size() - 4), "\r\n\r\n");  // ends with an empty line
}

TEST(Tool, StandardOutputOnAFullDeviceEndsWith217AndTouchesNothing) {
  if (!HasFullDevice()) GTEST_SKIP() << "no full device here";
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini"), kPhpIni);
  const TRunResult run = php.Run(TOutputTarget::FullDevice);
  ExpectUnhandledReport(run);
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), kPhpIni);
  EXPECT_EQ(php.Entries(), Names{"php.ini"});
}

TEST(Tool, ReaderThatHasGoneEndsWith217AndTouchesNothing) {
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini"), kPhpIni);
  const TRunResult run = php.Run(TOutputTarget::ReaderGone);
  ExpectUnhandledReport(run);
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), kPhpIni);
  EXPECT_EQ(php.Entries(), Names{"php.ini"});
}

}  // namespace
}  // namespace velmora::test
