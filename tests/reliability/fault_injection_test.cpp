// The built tool under faults it cannot prevent: a disk that fills up at each of its writes, a
// directory it may not write, a php.ini another program holds, standard output closed or gone
// before the last line. Each case checks the exact result line and that nothing of php.ini is lost.
#include "fault_injection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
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

std::string CreateError(const PhpDirectory& php, const std::string& name,
                        const std::string& reason) {
  return "Unable to create file \"" + php.At(name) + "\": " + reason;
}

std::string ToolIn(const PhpDirectory& php) {
  return php.At(std::string("velmora") + ExecutableSuffix());
}

// A PHP directory on a disk that holds the tool and a given number of pages more.
class FullDiskTest : public testing::Test {
 protected:
  // Mounts the small disk on the PHP directory, with room for `pages` pages of 4 KiB beside the
  // tool, and puts the tool and `ini` (as php.ini) on it. False where no such disk can be made.
  bool Prepare(const std::string& ini, unsigned long pages) {
    disk_ = std::make_unique<SmallDisk>(DirectoryOf(php_), (ToolPages() + pages) * 4096);
    if (!disk_->Mounted()) return false;
    InstallToolInto(DirectoryOf(php_));  // the mount hides the copy made before
    WriteFileBytes(php_.At("php.ini"), ini);
    return true;
  }

  PhpDirectory php_;
  std::unique_ptr<SmallDisk> disk_;  // unmounted before the directory goes
};

TEST_F(FullDiskTest, BackupThatDoesNotFitStopsTheRunAndPhpIniIsKept) {
  // The saves drop the blank lines, so php.ini shrinks to a page: a second copy of the input does
  // not fit, the saves would.
  const std::string ini = "[PHP]\nengine = On\n" + std::string(200000, '\n') + "[curl]\n";
  const SavedBytes saves = ExpectedSaves(ini, php_.CertValue());
  const unsigned long room = Pages(ini.size()) + Pages(saves.first.size());
  ASSERT_LT(room, 2 * Pages(ini.size()));
  ASSERT_GE(room, 2 * Pages(saves.last.size()));
  if (!Prepare(ini, room)) GTEST_SKIP() << "cannot mount a small disk here";

  const RunResult run = php_.Run();
  EXPECT_EQ(run.exitCode, 0);
  constexpr int kNoSpace = 28;  // ENOSPC
  EXPECT_EQ(run.out,
            php_.Banner() + FailureLine("Unable to create file \"" + php_.At("php.ini.bak") +
                                        "\": " + SystemErrorText(kNoSpace)));
  EXPECT_TRUE(ReadFileBytes(php_.At("php.ini")) == ini);
  EXPECT_EQ(php_.Entries(), (Names{"cert", "php.ini"}));  // no backup, no partial copy
}

// A php.ini of LF lines without blanks, so every save is larger than the input, padded so that
// the first save ends just short of a page boundary: the [openssl] section of the second save
// then takes one page more.
std::string GrowingPhpIni(const std::string& certValue) {
  std::string ini = "[PHP]\n";
  for (int i = 0; i < 300; ++i) ini += "setting" + std::to_string(i) + "=value\n";
  ini += "[curl]\n;curl.cainfo =\n;";
  const std::size_t first = ExpectedSaves(ini, certValue).first.size();
  return ini + std::string((2 * 4096 - 16 - first % 4096) % 4096, 'x') + "\n";
}

class FullDiskAtSaveTest : public FullDiskTest, public testing::WithParamInterface<int> {};

TEST_P(FullDiskAtSaveTest, SaveThatDoesNotFitFailsAndLeavesTheSaveBefore) {
  const int failing = GetParam();
  const std::string ini = GrowingPhpIni(php_.CertValue());
  const SavedBytes saves = ExpectedSaves(ini, php_.CertValue());
  // Each save writes its file beside the backup and the php.ini of the save before.
  const unsigned long o = Pages(ini.size());
  const unsigned long first = Pages(saves.first.size());
  const unsigned long last = Pages(saves.last.size());
  const unsigned long needed[] = {2 * o + first, o + first + last, o + 2 * last};
  ASSERT_LT(needed[0], needed[1]);
  ASSERT_LT(needed[1], needed[2]);
  if (!Prepare(ini, needed[failing - 1] - 1)) GTEST_SKIP() << "cannot mount a small disk here";

  const RunResult run = php_.Run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, php_.Banner() + FailureLine("Stream write error"));
  const std::string before[] = {ini, saves.first, saves.last};
  EXPECT_EQ(ReadFileBytes(php_.At("php.ini")), before[failing - 1]);
  EXPECT_EQ(ReadFileBytes(php_.At("php.ini.bak")), ini);
  EXPECT_EQ(php_.Entries(), (Names{"cert", "php.ini", "php.ini.bak"}));  // no temporary file
}

INSTANTIATE_TEST_SUITE_P(Saves, FullDiskAtSaveTest, testing::Values(1, 2, 3),
                         [](const testing::TestParamInfo<int>& info) {
                           return "save" + std::to_string(info.param);
                         });

// A directory the tool may read but not write: run by the unprivileged user nobody, or made
// immutable (which stops root too).
struct DirectoryCase {
  const char* name;
  bool immutable;      // else: run as nobody
  bool certPresent;    // else the tool must make the cert directory first
  bool iniWritable;    // php.ini itself writable by the user the tool runs as
  const char* reason;  // the system's reason in the error line; null: the cert directory line
};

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
  PhpDirectory php;
  WriteFileBytes(php.At("php.ini"), kPhpIni);
  if (c.certPresent) MakeDir(php.At("cert"));
  fs::permissions(DirectoryOf(php), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
  fs::permissions(php.At("php.ini"), c.iniWritable
                                         ? fs::perms::all
                                         : fs::perms::owner_read | fs::perms::owner_write |
                                               fs::perms::group_read | fs::perms::others_read);
  RunResult run;
  ImmutableGuard guard;
  if (c.immutable) {
    if (!SetImmutable(DirectoryOf(php), true)) GTEST_SKIP() << "cannot make a directory immutable";
    guard.path = DirectoryOf(php);
    run = php.Run();
  } else {
    const FaultRun unprivileged = RunUnprivileged(ToolIn(php), "/");
    if (!unprivileged.supported) GTEST_SKIP() << "cannot run a program as another user here";
    run = unprivileged.result;
  }

  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  if (c.reason == nullptr) {
    EXPECT_EQ(run.out, php.Banner() + "[ERROR] Cannot create cert directory: " + php.Prefix() +
                           "cert" + Separator() + "\r\n");
  } else {
    // The backup is the first file the run would make in the directory.
    EXPECT_EQ(run.out, php.Banner() + FailureLine(CreateError(php, "php.ini.bak", c.reason)));
  }
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), kPhpIni);
  // No backup either: it could not be made in this directory.
  EXPECT_EQ(php.Entries(), c.certPresent ? (Names{"cert", "php.ini"}) : Names{"php.ini"});
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnwritableDirectoryTest,
    testing::Values(
        DirectoryCase{"unprivileged_no_cert_directory", false, false, false, nullptr},
        DirectoryCase{"unprivileged_read_only_php_ini", false, true, false, "Permission denied"},
        DirectoryCase{"unprivileged_writable_php_ini", false, true, true, "Permission denied"},
        DirectoryCase{"immutable_directory", true, true, false, "Operation not permitted"}),
    [](const testing::TestParamInfo<DirectoryCase>& info) { return std::string(info.param.name); });

TEST(HeldPhpIni, FileAnotherProgramHoldsIsReportedAndKeptWhole) {
  PhpDirectory php;
  WriteFileBytes(php.At("php.ini"), kPhpIni);
  RunResult run;
  {
    ExclusiveHold hold(php.At("php.ini"));
    if (!hold.Held()) {
      GTEST_SKIP() << "no mandatory locking on POSIX: another program cannot hold php.ini";
    }
    run = php.Run();
  }
  constexpr int kSharingViolation = 32;  // the Windows error code
  EXPECT_EQ(run.exitCode, 0);
  // The backup is the first to find php.ini held, which stops the run.
  EXPECT_EQ(run.out, php.Banner() + FailureLine("Unable to open file \"" + php.At("php.ini") +
                                                "\": " + SystemErrorText(kSharingViolation)));
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), kPhpIni);
  EXPECT_EQ(php.Entries(), (Names{"cert", "php.ini"}));
}

TEST(StandardOutput, ClosedFromTheStartEndsWith217AndTouchesNothing) {
  PhpDirectory php;
  WriteFileBytes(php.At("php.ini"), kPhpIni);
  const FaultRun run = RunWithOutputClosed(ToolIn(php), DirectoryOf(php));
  if (!run.supported) GTEST_SKIP() << "cannot start a program without standard output here";
  ExpectStandardOutputFailureReport(run.result);
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), kPhpIni);
  EXPECT_EQ(php.Entries(), Names{"php.ini"});
}

TEST(StandardOutput, OkLineThatCannotBeWrittenEndsWith217WithTheJobDone) {
  PhpDirectory php;
  WriteFileBytes(php.At("php.ini"), kPhpIni);
  const SavedBytes saves = ExpectedSaves(kPhpIni, php.CertValue());
  // The reader goes once the banner is in: the "[OK]" line fails, then the error line about it.
  const FaultRun run = RunWithReaderGoneAfter(ToolIn(php), DirectoryOf(php), php.Banner().size());
  if (!run.supported) GTEST_SKIP() << "cannot cut standard output at a given byte here";
  EXPECT_EQ(run.result.out, php.Banner());
  ExpectStandardOutputFailureReport(run.result);
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), saves.last);
  EXPECT_EQ(ReadFileBytes(php.At("php.ini.bak")), kPhpIni);
  EXPECT_EQ(php.Entries(), (Names{"cert", "php.ini", "php.ini.bak"}));
}

}  // namespace
}  // namespace velmora::test
