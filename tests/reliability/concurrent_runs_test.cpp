// Two runs started at once on a php.ini of several megabytes: one works at a time, the other waits
// for it or, if it waits in vain, says so and changes nothing. Without that, each would clear away
// the other's temporary files while they are written, and one could leave php.ini empty or cut
// and still say "[OK]".
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "fault_injection.h"
#include "platform/run_lock.h"
#include "reliability_support.h"

namespace velmora::test {
namespace {

using Names = std::vector<std::string>;

std::string BusyLine(const TPhpDirectory& php) {
  return "[ERROR] Failed to patch php.ini: Another run is at work on \"" + php.At("php.ini") +
         "\"\r\n";
}

// The lock held here stands for a run that takes longer than the next one will wait.
TEST(ConcurrentRuns, ARunThatFindsTheLockHeldThroughoutSaysSoAndChangesNothing) {
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini"), "[PHP]\nengine = On\n");
  TRunResult run;
  {
    const TRunLock held(php.At("php.ini"), std::chrono::milliseconds(0));
    ASSERT_FALSE(held.Busy());
    run = php.Run();
  }
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, php.Banner() + BusyLine(php));
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), "[PHP]\nengine = On\n");
  EXPECT_EQ(php.Entries(), Names{"php.ini"});  // not even the cert directory
}

// Two copies of the tool whose php.ini is a link to one file both replace that file: a run that
// reaches it through a link holds its place too.
TEST(ConcurrentRuns, ALinkedPhpIniIsHeldWhereItsBytesLive) {
  TPhpDirectory php;
  TTempDir shared;
  WriteFileBytes(shared.Join("php.ini"), "[PHP]\nengine = On\n");
  if (!MakeSymbolicLink(shared.Join("php.ini"), php.At("php.ini"))) {
    GTEST_SKIP() << "cannot make a symbolic link here";
  }
  TRunResult run;
  {
    const TRunLock held(shared.Join("php.ini"), std::chrono::milliseconds(0));
    ASSERT_FALSE(held.Busy());
    run = php.Run();
  }
  EXPECT_EQ(run.out, php.Banner() + BusyLine(php));
  EXPECT_EQ(ReadFileBytes(shared.Join("php.ini")), "[PHP]\nengine = On\n");
  // Free again, the run patches the file the link names, and the link stays a link.
  EXPECT_EQ(php.Run().out, php.Banner() + php.OkLine());
  EXPECT_NE(ReadFileBytes(shared.Join("php.ini")), "[PHP]\nengine = On\n");
}

// A link to a file beside it shares the tool's own place: the run holds it once, not twice.
TEST(ConcurrentRuns, ALinkToAFileBesideItIsHeldOnce) {
  TPhpDirectory php;
  WriteFileBytes(php.At("php82.ini"), "[PHP]\nengine = On\n");
  if (!MakeSymbolicLink("php82.ini", php.At("php.ini"))) {
    GTEST_SKIP() << "cannot make a symbolic link here";
  }
  EXPECT_EQ(php.Run().out, php.Banner() + php.OkLine());
}

TEST(ConcurrentRuns, PairsOfRunsLeavePhpIniCompleteAndOneRunAtATime) {
  // Under wine every run costs far more, so fewer and smaller ones.
  const bool windows = ExecutableSuffix() == std::string(".exe");
  const int pairs = windows ? 4 : 24;
  const std::string original = LargePhpIni(windows ? (1u << 20) : (4u << 20));
  TPhpDirectory php;
  const std::string patched = ExpectedPatch(original, php.CertValue());
  const std::string busyLine = BusyLine(php);
  int bothPatched = 0;
  for (int pair = 0; pair < pairs; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    for (const std::string& name : php.Entries()) RemoveTree(php.At(name));
    WriteFileBytes(php.At("php.ini"), original);

    TRunResult first;
    std::thread other([&] { first = php.Run(); });
    TRunResult second = php.Run();
    other.join();

    int patchedRuns = 0;
    for (const TRunResult* run : {&first, &second}) {
      EXPECT_EQ(run->exitCode, 0);
      EXPECT_EQ(run->err, "");
      if (run->out == php.Banner() + php.OkLine()) {
        ++patchedRuns;
      } else {
        EXPECT_EQ(run->out, php.Banner() + busyLine);
      }
    }
    EXPECT_GE(patchedRuns, 1);
    bothPatched += patchedRuns == 2 ? 1 : 0;
    ASSERT_TRUE(ReadFileBytes(php.At("php.ini")) == patched) << "php.ini is not the patched file";
    ASSERT_TRUE(ReadFileBytes(php.At("php.ini.bak")) == original) << "the backup is no copy";
    ASSERT_EQ(php.Entries(), (Names{"cert", "php.ini", "php.ini.bak"}));
  }
  std::cout << pairs << " pairs of runs on " << original.size() << " bytes: both patched in "
            << bothPatched << ", one waited in vain in " << pairs - bothPatched << "\n";
}

}  // namespace
}  // namespace velmora::test
