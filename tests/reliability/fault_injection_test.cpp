// The built tool under faults it cannot prevent: a disk that fills up at any point of a run, a
// directory it may not write, a php.ini another program holds, standard output closed or gone
// before the last line. Each case checks the exact result line and that nothing of php.ini is lost.
#include "fault_injection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ini/ini_file.h"
#include "php/php_value.h"
#include "platform/file_system.h"
#include "platform/path_rules.h"
#include "reliability_support.h"

namespace velmora::test {
namespace {

using Names = std::vector<std::string>;

const char kPhpIni[] =
    "[PHP]\n"
    "engine = On\n"
    "\n"
    "[curl]\n"
    ";curl.cainfo =\n";

std::string FailureLine(const std::string& message) {
  return "[ERROR] Failed to patch php.ini: " + message + "\r\n";
}

std::string CreateError(const TPhpDirectory& php, const std::string& name,
                        const std::string& reason) {
  return "Unable to create file \"" + php.At(name) + "\": " + reason;
}

std::string ToolIn(const TPhpDirectory& php) {
  return php.At(std::string("velmora") + ExecutableSuffix());
}

// A PHP directory on a disk that holds the tool and a given number of pages more.
class FullDiskTest : public testing::Test {
 protected:
  // Mounts the small disk on the PHP directory, with room for `pages` pages of 4 KiB beside the
  // tool, and puts the tool and `ini` (as php.ini) on it. False where no such disk can be made.
  bool Prepare(const std::string& ini, unsigned long pages) {
    disk_.reset();
    disk_ = std::make_unique<TSmallDisk>(DirectoryOf(php_), (ToolPages() + pages) * 4096);
    if (!disk_->Mounted()) return false;
    InstallToolInto(DirectoryOf(php_));  // the mount hides the copy made before
    WriteFileBytes(php_.At("php.ini"), ini);
    return true;
  }

  TPhpDirectory php_;
  std::unique_ptr<TSmallDisk> disk_;  // unmounted before the directory goes
};

// Without a backup the original layout could never be had back, so php.ini is not rewritten.
TEST_F(FullDiskTest, BackupThatDoesNotFitStopsTheRunAndPhpIniIsKept) {
  // The save drops the blank lines, so php.ini shrinks to a page: a second copy of the input does
  // not fit, the save would.
  const std::string ini = "[PHP]\nengine = On\n" + std::string(200000, '\n') + "[curl]\n";
  const std::string patched = ExpectedPatch(ini, php_.CertValue());
  const unsigned long room = Pages(ini.size()) + Pages(patched.size());
  ASSERT_LT(room, 2 * Pages(ini.size()));
  if (!Prepare(ini, room)) GTEST_SKIP() << "cannot mount a small disk here";

  const TRunResult run = php_.Run();
  EXPECT_EQ(run.exitCode, 0);
  constexpr int kNoSpace = 28;  // ENOSPC
  EXPECT_EQ(run.out,
            php_.Banner() + FailureLine("Unable to create file \"" + php_.At("php.ini.bak") +
                                        "\": " + SystemErrorText(kNoSpace)));
  EXPECT_TRUE(ReadFileBytes(php_.At("php.ini")) == ini);
  EXPECT_EQ(php_.Entries(), (Names{"cert", "php.ini"}));  // no backup, no partial copy
}

// The backup is there from an earlier run; the new php.ini does not fit beside the old one. The
// line names php.ini and the system's reason, and the old php.ini stays whole.
TEST_F(FullDiskTest, NewPhpIniThatDoesNotFitIsNamedWithTheReason) {
  const std::string ini = "[PHP]\n" + std::string(60000, ';') + "\n[curl]\n";
  if (!Prepare(ini, 2 * Pages(ini.size()) + Pages(ini.size()) / 2)) {
    GTEST_SKIP() << "cannot mount a small disk here";
  }
  WriteFileBytes(php_.At("php.ini.bak"), ini);
  MakeDir(php_.At("cert"));
  const TRunResult run = php_.Run();
  EXPECT_EQ(run.exitCode, 0);
  constexpr int kNoSpace = 28;  // ENOSPC
  EXPECT_EQ(run.out, php_.Banner() + FailureLine("Stream write error on \"" + php_.At("php.ini") +
                                                 "\": " + SystemErrorText(kNoSpace)));
  EXPECT_TRUE(ReadFileBytes(php_.At("php.ini")) == ini);
  EXPECT_EQ(php_.Entries(), (Names{"cert", "php.ini", "php.ini.bak"}));
}

// A php.ini of LF lines without blanks, so the patched file is larger than the input and every
// step of a run (the backup, the new php.ini beside the old one) needs pages of its own. It is
// padded so that php.ini with only the [curl] setting would end just short of a page boundary:
// the [openssl] section then takes a page more, so a disk can hold a file with one setting and not
// one with both.
std::string GrowingPhpIni(const std::string& certValue) {
  std::string ini = "[PHP]\n";
  for (int i = 0; i < 600; ++i) ini += "setting" + std::to_string(i) + "=value\n";
  ini += "[curl]\n;curl.cainfo =\n;";
  TTempDir scratch;
  const std::string path = scratch.Join("php.ini");
  WriteFileBytes(path, ini + "\n");
  TIniFile curlOnly(path);
  curlOnly.ChangeValue("curl", "curl.cainfo", *PhpIniValue(certValue));
  curlOnly.Save();
  const std::size_t size = ReadFileBytes(path).size();
  return ini + std::string((2 * 4096 - 16 - size % 4096) % 4096, 'x') + "\n";
}

TEST_F(FullDiskTest, AtEverySizeTheRunEndsPatchedOrWithPhpIniAsItWas) {
  const std::string ini = GrowingPhpIni(php_.CertValue());
  const std::string patched = ExpectedPatch(ini, php_.CertValue());
  // From a disk that holds php.ini and not one page more, to one with room for the original, the
  // backup and the new file beside them.
  const unsigned long most = 2 * Pages(ini.size()) + Pages(patched.size()) + 2;
  int patchedRuns = 0;
  int failedRuns = 0;
  for (unsigned long pages = Pages(ini.size()); pages <= most; ++pages) {
    SCOPED_TRACE("room for " + std::to_string(pages) + " pages");
    if (!Prepare(ini, pages)) GTEST_SKIP() << "cannot mount a small disk here";
    const TRunResult run = php_.Run();
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.err, "");
    const bool backedUp = FileExists(php_.At("php.ini.bak"));
    if (run.out == php_.Banner() + php_.OkLine()) {
      ++patchedRuns;
      EXPECT_EQ(ReadFileBytes(php_.At("php.ini")), patched);
      EXPECT_TRUE(backedUp) << "php.ini rewritten without a backup";
    } else {
      ++failedRuns;
      EXPECT_EQ(run.out.rfind(php_.Banner() + "[ERROR] Failed to patch php.ini: ", 0), 0u)
          << run.out;
      EXPECT_EQ(ReadFileBytes(php_.At("php.ini")), ini);
    }
    if (backedUp) {
      EXPECT_EQ(ReadFileBytes(php_.At("php.ini.bak")), ini);
    }
    const Names entries = php_.Entries();
    for (const std::string& name : entries) {
      EXPECT_TRUE(name == "cert" || name == "php.ini" || name == "php.ini.bak") << name;
    }
  }
  // The scan reached both ends: disks too small for the job, and disks with room for it.
  EXPECT_GT(failedRuns, 0);
  EXPECT_GT(patchedRuns, 0);
}

// A directory the tool may read but not write: run by the unprivileged user nobody, or made
// immutable (which stops root too).
struct DirectoryCase {
  const char* name;
  bool immutable;      // else: run as nobody
  bool certPresent;    // else the tool must make the cert directory first
  bool iniWritable;    // php.ini itself writable by the user the tool runs as
  const char* reason;  // the system's reason in the error line; null: the cert directory line
  bool backupPresent = false;  // else the backup is the first file the run makes there
};

// The words that name the folder at fault after the system's reason.
std::string FolderAdvice(const TPhpDirectory& php) {
  return ". The folder \"" + DirectoryOf(php) +
         "\" cannot be written to: allow writing in it, or run as a user who may, and run again";
}

class UnwritableDirectoryTest : public testing::TestWithParam<DirectoryCase> {};

// Undoes the immutable flag on every path out of the test, so the directory can be removed.
struct ImmutableGuard {
  std::string path;
  ~ImmutableGuard() {
    if (!path.empty()) SetImmutable(path, false);
  }
};

TEST_P(UnwritableDirectoryTest, IsReportedAndNothingChanges) {
  const DirectoryCase& c = GetParam();
  namespace fs = std::filesystem;
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini"), kPhpIni);
  if (c.certPresent) MakeDir(php.At("cert"));
  if (c.backupPresent) WriteFileBytes(php.At("php.ini.bak"), kPhpIni);
  fs::permissions(DirectoryOf(php), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
  fs::permissions(php.At("php.ini"), c.iniWritable
                                         ? fs::perms::all
                                         : fs::perms::owner_read | fs::perms::owner_write |
                                               fs::perms::group_read | fs::perms::others_read);
  TRunResult run;
  ImmutableGuard guard;
  if (c.immutable) {
    if (!SetImmutable(DirectoryOf(php), true)) GTEST_SKIP() << "cannot make a directory immutable";
    guard.path = DirectoryOf(php);
    run = php.Run();
  } else {
    const TFaultRun unprivileged = RunUnprivileged(ToolIn(php), "/");
    if (!unprivileged.supported) GTEST_SKIP() << "cannot run a program as another user here";
    run = unprivileged.result;
  }

  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  if (c.reason == nullptr) {
    EXPECT_EQ(run.out, php.Banner() + "[ERROR] Cannot create cert directory: " + php.Prefix() +
                           "cert" + Separator() + "\r\n");
  } else {
    // The file the run could not make is the backup, or the new php.ini beside the old one: the
    // folder is named, as the file itself is not at fault.
    const std::string file = c.backupPresent ? "php.ini" : "php.ini.bak";
    EXPECT_EQ(run.out,
              php.Banner() + FailureLine(CreateError(php, file, c.reason) + FolderAdvice(php)));
  }
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), kPhpIni);
  // No backup either but one that was there: it could not be made in this directory.
  Names entries = c.certPresent ? Names{"cert", "php.ini"} : Names{"php.ini"};
  if (c.backupPresent) entries.push_back("php.ini.bak");
  EXPECT_EQ(php.Entries(), entries);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnwritableDirectoryTest,
    testing::Values(
        DirectoryCase{"unprivileged_no_cert_directory", false, false, false, nullptr},
        DirectoryCase{"unprivileged_read_only_php_ini", false, true, false, "Permission denied"},
        DirectoryCase{"unprivileged_writable_php_ini", false, true, true, "Permission denied"},
        DirectoryCase{"unprivileged_writable_php_ini_backed_up", false, true, true,
                      "Permission denied", true},
        DirectoryCase{"immutable_directory", true, true, false, "Operation not permitted"},
        DirectoryCase{"immutable_directory_backed_up", true, true, false, "Operation not permitted",
                      true}),
    [](const testing::TestParamInfo<DirectoryCase>& info) { return std::string(info.param.name); });

// A php.ini the user may read but not write: the line says so, and what to change.
TEST(ReadOnlyPhpIni, IsNamedAsReadOnlyWithWhatToChangeAndKeptWhole) {
  namespace fs = std::filesystem;
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini"), kPhpIni);
  WriteFileBytes(php.At("php.ini.bak"), kPhpIni);
  MakeDir(php.At("cert"));
  fs::permissions(DirectoryOf(php), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
  if (!MakeReadOnly(php.At("php.ini"))) GTEST_SKIP() << "cannot make a file read-only here";
  const TFaultRun run = RunAsOrdinaryUser(ToolIn(php), "/");
  if (!run.supported) GTEST_SKIP() << "cannot run a program as an ordinary user here";
  EXPECT_EQ(run.result.exitCode, 0);
  // The system's words for access denied: Windows' (error 5, with its full stop), POSIX's EACCES.
  const bool windows = NativePathStyle() == TPathStyle::Windows;
  const std::string denied = windows ? SystemErrorText(5) : "Permission denied.";
  EXPECT_EQ(run.result.out,
            php.Banner() +
                FailureLine(CreateError(php, "php.ini", denied) +
                            " php.ini is read-only: clear its read-only attribute and run again"));
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), kPhpIni);
  EXPECT_EQ(php.Entries(), (Names{"cert", "php.ini", "php.ini.bak"}));
}

// Another program holds php.ini open through the run, or for its first half second, sharing what
// programs that take a look at files share (everything), what an editor shares (reading), or
// nothing: the run waits for it about a second, on the read and on the write side, and only a
// holder that never lets go ends it, with php.ini unchanged.
struct HoldCase {
  const char* name;
  THoldSharing sharing;
  bool releasedEarly;   // let go half a second into the run; else held to its end
  const char* failure;  // the error line's start; null: "[OK]"
};

class HeldPhpIniTest : public testing::TestWithParam<HoldCase> {};

TEST_P(HeldPhpIniTest, RunWaitsForTheHolderAndEndsPatchedOrWithPhpIniUnchanged) {
  const HoldCase& c = GetParam();
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini"), kPhpIni);
  TRunResult run;
  {
    TFileHold hold(php.At("php.ini"), c.sharing);
    if (!hold.Held()) {
      GTEST_SKIP() << "no mandatory locking on POSIX: another program cannot hold php.ini";
    }
    std::thread release;
    if (c.releasedEarly) {
      release = std::thread([&hold] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        hold.Release();
      });
    }
    run = php.Run();
    if (release.joinable()) release.join();
  }
  EXPECT_EQ(run.exitCode, 0);
  if (c.failure == nullptr) {
    EXPECT_EQ(run.out, php.Banner() + php.OkLine());
    EXPECT_EQ(ReadFileBytes(php.At("php.ini")), ExpectedPatch(kPhpIni, php.CertValue()));
    EXPECT_EQ(ReadFileBytes(php.At("php.ini.bak")), kPhpIni);
    return;
  }
  constexpr int kSharingViolation = 32;  // the Windows error code
  EXPECT_EQ(run.out, php.Banner() + FailureLine(c.failure + php.At("php.ini") +
                                                "\": " + SystemErrorText(kSharingViolation)));
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), kPhpIni);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeldPhpIniTest,
    testing::Values(
        HoldCase{"sharing_everything_through_the_run", THoldSharing::Everything, false, nullptr},
        HoldCase{"sharing_reading_for_half_a_second", THoldSharing::ReadingOnly, true, nullptr},
        HoldCase{"sharing_nothing_for_half_a_second", THoldSharing::Nothing, true, nullptr},
        // Read, backed up, and then not to be written.
        HoldCase{"sharing_reading_through_the_run", THoldSharing::ReadingOnly, false,
                 "Unable to create file \""},
        // Not even to be read, for the backup.
        HoldCase{"sharing_nothing_through_the_run", THoldSharing::Nothing, false,
                 "Unable to open file \""}),
    [](const testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

TEST(StandardOutput, ClosedFromTheStartEndsWith217AndTouchesNothing) {
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini"), kPhpIni);
  const TFaultRun run = RunWithOutputClosed(ToolIn(php), DirectoryOf(php));
  if (!run.supported) GTEST_SKIP() << "cannot start a program without standard output here";
  ExpectStandardOutputFailureReport(run.result);
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), kPhpIni);
  EXPECT_EQ(php.Entries(), Names{"php.ini"});
}

TEST(StandardOutput, OkLineThatCannotBeWrittenEndsWith217WithTheJobDone) {
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini"), kPhpIni);
  const std::string patched = ExpectedPatch(kPhpIni, php.CertValue());
  // The reader goes once the banner is in: the "[OK]" line fails, then the error line about it.
  const TFaultRun run = RunWithReaderGoneAfter(ToolIn(php), DirectoryOf(php), php.Banner().size());
  if (!run.supported) GTEST_SKIP() << "cannot cut standard output at a given byte here";
  EXPECT_EQ(run.result.out, php.Banner());
  ExpectStandardOutputFailureReport(run.result);
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), patched);
  EXPECT_EQ(ReadFileBytes(php.At("php.ini.bak")), kPhpIni);
  EXPECT_EQ(php.Entries(), (Names{"cert", "php.ini", "php.ini.bak"}));
}

}  // namespace
}  // namespace velmora::test
