// The tool killed outright at points spread over its run on a large php.ini. Whenever it dies,
// php.ini holds its old bytes or the complete patched file (never a part, never one setting
// without the other), the backup is absent or a complete copy, and whatever it left behind the
// next run clears away while it finishes the job.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "fault_injection.h"
#include "reliability_support.h"

namespace velmora::test {
namespace {

using Clock = std::chrono::steady_clock;
using Names = std::vector<std::string>;

constexpr int kKills = 200;
// A run this long leaves room for kills in each of its steps, and keeps the test within a few
// minutes; the file stays in the tens of megabytes whatever the machine's speed.
constexpr double kRunSeconds = 0.3;
constexpr std::size_t kProbeBytes = 8u << 20;
constexpr std::size_t kLeastBytes = 16u << 20;
constexpr std::size_t kMostBytes = 64u << 20;

// Empties the PHP directory but for the tool and puts `ini` in it as php.ini.
void Reset(const TPhpDirectory& php, const std::string& ini) {
  for (const std::string& name : php.Entries()) RemoveTree(php.At(name));
  WriteFileBytes(php.At("php.ini"), ini);
}

// Runs the tool to its end on `ini` and returns how long that took.
double SecondsOfRun(const TPhpDirectory& php, const std::string& ini) {
  Reset(php, ini);
  const auto start = Clock::now();
  php.Run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(CrashConsistency, KilledAnywhereLeavesOldOrCompleteFilesAndTheNextRunFinishes) {
  TPhpDirectory php;
  const std::string tool = php.At(std::string("velmora") + ExecutableSuffix());

  // Size the file so that one run takes about kRunSeconds here, whatever the build and machine.
  const double probe = SecondsOfRun(php, LargePhpIni(kProbeBytes));
  const auto bytes = std::clamp(static_cast<std::size_t>(kProbeBytes * kRunSeconds / probe),
                                kLeastBytes, kMostBytes);
  const std::string original = LargePhpIni(bytes);
  const std::string patched = ExpectedPatch(original, php.CertValue());
  ASSERT_NE(patched, original);
  // The faster of two runs, so a moment of load elsewhere does not push every kill past the end.
  const double seconds = std::min(SecondsOfRun(php, original), SecondsOfRun(php, original));
  ASSERT_TRUE(ReadFileBytes(php.At("php.ini")) == patched)
      << "the INI document and the tool differ";

  const std::set<std::string> ownNames = {"cert", "php.ini", "php.ini.bak", "php.ini.velmora-new",
                                          "php.ini.bak.velmora-new"};
  int killed = 0;
  int leftovers = 0;
  int states[2] = {0, 0};  // original, patched
  int backups = 0;
  for (int i = 0; i < kKills; ++i) {
    Reset(php, original);
    // Spread over the whole run and past its measured end: a run here, right after php.ini was
    // written afresh, takes longer than the one measured.
    const auto delay =
        std::chrono::microseconds(static_cast<long long>(seconds * 1.25e6 * (i + 0.5) / kKills));
    SCOPED_TRACE("kill " + std::to_string(i) + " after " + std::to_string(delay.count()) + " us");
    const TKillRun kill = RunAndKill(tool, DirectoryOf(php), delay);
    if (!kill.supported) GTEST_SKIP() << "cannot kill a program outright here";
    killed += kill.killed ? 1 : 0;

    const Names left = php.Entries();
    for (const std::string& name : left)
      ASSERT_TRUE(ownNames.count(name)) << "stray entry " << name;
    leftovers += std::count_if(left.begin(), left.end(), [](const std::string& name) {
      return name.ends_with(".velmora-new");
    });
    const std::string ini = ReadFileBytes(php.At("php.ini"));
    const int state = ini == original ? 0 : ini == patched ? 1 : -1;
    ASSERT_NE(state, -1) << "php.ini holds " << ini.size() << " bytes of no complete version";
    ++states[state];
    const bool backedUp = FileExists(php.At("php.ini.bak"));
    backups += backedUp ? 1 : 0;
    ASSERT_TRUE(!backedUp || ReadFileBytes(php.At("php.ini.bak")) == original)
        << "the backup is not a complete copy";
    ASSERT_TRUE(backedUp || state == 0) << "php.ini was changed before its backup was complete";

    // The next run clears what this one left, and finishes the job.
    const TRunResult next = php.Run();
    ASSERT_EQ(next.exitCode, 0);
    ASSERT_EQ(next.out,
              php.Banner() + "[OK] Patched php.ini with cert path: " + php.CertValue() + "\r\n");
    ASSERT_TRUE(ReadFileBytes(php.At("php.ini")) == patched);
    ASSERT_TRUE(ReadFileBytes(php.At("php.ini.bak")) == original);
    ASSERT_EQ(php.Entries(), (Names{"cert", "php.ini", "php.ini.bak"}));
  }
  std::cout << "php.ini of " << bytes << " bytes, a run of " << seconds << " s; " << killed
            << " of " << kKills << " runs killed; php.ini found original " << states[0]
            << " times, patched " << states[1] << " times, nothing else; php.ini.bak complete "
            << backups << " times, absent otherwise; " << leftovers
            << " temporary files left and cleared by the next run\n";
  // Many kills must have met the tool at work, or the test proved little.
  EXPECT_GE(killed, kKills / 4);
}

}  // namespace
}  // namespace velmora::test
