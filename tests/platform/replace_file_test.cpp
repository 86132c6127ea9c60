// The decisions of a replace that can stop half-way, fed every outcome ReplaceFileW documents
// through a fake that leaves real files in a temporary directory as Windows would. Runs on every
// build, so the Windows logic is tested natively too.
#include "platform/replace_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "test_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using Names = std::vector<std::string>;

constexpr int kAlreadyExists = kErrorAlreadyExists;
// A failure that is no sharing or access trouble (ERROR_IO_DEVICE): a busy-only retry gives up.
constexpr int kIoDeviceError = 1117;
constexpr int kThroughout = -1;

// Each call takes the next scripted result (the last one again once the script is done) and
// leaves the files as the documented outcome of that result does.
class ScriptedOperations : public TReplaceOperations {
 public:
  std::vector<int> replaceResults = {0};
  bool replacedLost = false;  // 1176 as without a backup name: the replaced file is gone
  // Moves of these files fail so many times (kThroughout: always) with this code.
  struct Failing {
    int times;
    int code;
  };
  std::map<std::string, Failing> failingMoves;
  int busyMoves = 0;  // so many first moves fail with a sharing violation
  int replaceCalls = 0;
  int pauses = 0;
  milliseconds paused{0};

  int Replace(const std::string& source, const std::string& target,
              const std::string& backup) override {
    const int code =
        replaceResults[std::min<std::size_t>(replaceCalls++, replaceResults.size() - 1)];
    if (code == 0) {
      fs::rename(target, backup);
      fs::rename(source, target);
    } else if (code == kErrorUnableToMoveReplacement2) {
      // The replaced file survives only under the backup name; the new one keeps its own.
      fs::rename(target, backup);
    } else if (code == kErrorUnableToMoveReplacement && replacedLost) {
      fs::remove(target);
    }
    // Otherwise (5, 32, 1175, 1176 with a backup name) both files keep their names.
    return code;
  }

  int Move(const std::string& from, const std::string& to, bool replaceExisting) override {
    if (const auto failing = failingMoves.find(from); failing != failingMoves.end()) {
      Failing& f = failing->second;
      if (f.times == kThroughout) return f.code;
      if (f.times > 0) {
        --f.times;
        return f.code;
      }
    }
    if (busyMoves-- > 0) return kErrorSharingViolation;
    if (!replaceExisting && fs::exists(to)) return kAlreadyExists;
    fs::rename(from, to);
    return 0;
  }

  bool Exists(const std::string& path) override { return fs::exists(path); }
  void Remove(const std::string& path) override { fs::remove(path); }
  void Pause(milliseconds duration) override {
    ++pauses;
    paused += duration;
  }
  bool SameContent(const std::string& first, const std::string& second) override {
    return fs::exists(first) && fs::exists(second) &&
           test::ReadFileBytes(first) == test::ReadFileBytes(second);
  }
};

// Where the old and the new content are once the replace has returned.
enum class Outcome {
  New,      // php.ini holds the new content; nothing else is left
  Old,      // php.ini holds the old content; the new one is still in the temporary file
  Missing,  // no php.ini: the old content under php.ini.velmora-old, the new one still in the
            // temporary file
};

struct ReplaceCase {
  const char* name;
  std::vector<int> results;
  bool replacedLost;
  bool newFileCannotMove;  // moves of the new file fail throughout (sharing violation)
  int restoreFailures;     // moves of the old file back fail so many times (I/O error)
  int expectedCode;
  Outcome expected;
  int expectedTries;  // 0: as many as a second of pauses allows
};

void PrintTo(const ReplaceCase& c, std::ostream* out) { *out << c.name; }

class ReplaceOutcomeTest : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceOutcomeTest, KeepsTheOldContentUnderPhpIniOrBesideItAndASecondRunPutsItBack) {
  const ReplaceCase& c = GetParam();
  test::TTempDir dir;
  const std::string target = dir.Join("php.ini");
  const std::string source = TemporarySiblingPath(target);
  const std::string replaced = ReplacedSiblingPath(target);
  test::WriteFileBytes(target, "old");
  test::WriteFileBytes(source, "new");
  ScriptedOperations operations;
  operations.replaceResults = c.results;
  operations.replacedLost = c.replacedLost;
  if (c.newFileCannotMove) {
    operations.failingMoves[source] = {kThroughout, kErrorSharingViolation};
  }
  if (c.restoreFailures != 0)
    operations.failingMoves[replaced] = {c.restoreFailures, kIoDeviceError};

  EXPECT_EQ(ReplaceKeepingOneVersion(operations, source, target), c.expectedCode);
  switch (c.expected) {
    case Outcome::New:
      EXPECT_EQ(test::ReadFileBytes(target), "new");
      EXPECT_EQ(test::ListDirectory(dir.Path()), Names{"php.ini"});
      break;
    case Outcome::Old:
      EXPECT_EQ(test::ReadFileBytes(target), "old");
      EXPECT_EQ(test::ListDirectory(dir.Path()), (Names{"php.ini", "php.ini.velmora-new"}));
      break;
    case Outcome::Missing:
      EXPECT_EQ(test::ReadFileBytes(replaced), "old");
      EXPECT_EQ(test::ReadFileBytes(source), "new");
      EXPECT_EQ(test::ListDirectory(dir.Path()),
                (Names{"php.ini.velmora-new", "php.ini.velmora-old"}));
      break;
  }
  if (c.expectedTries > 0) {
    EXPECT_EQ(operations.replaceCalls, c.expectedTries);
  } else {
    // Busy throughout: retried with growing pauses until about a second has passed.
    EXPECT_EQ(operations.paused, milliseconds(1000));
    EXPECT_GE(operations.replaceCalls, 5);
  }

  // The next run, where nothing fails: php.ini holds the content it held, the old one where it
  // was missing, and no copy is left beside it.
  ScriptedOperations nextRun;
  const TLeftover leftover = RecoverReplaced(nextRun, target, dir.Join("php.ini.bak"));
  EXPECT_EQ(leftover, c.expected == Outcome::Missing ? TLeftover::PutBack : TLeftover::None);
  EXPECT_EQ(test::ReadFileBytes(target), c.expected == Outcome::New ? "new" : "old");
  EXPECT_FALSE(fs::exists(replaced));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReplaceOutcomeTest,
    testing::Values(
        ReplaceCase{"success", {0}, false, false, 0, 0, Outcome::New, 1},
        ReplaceCase{"success_after_two_sharing_violations",
                    {32, 32, 0},
                    false,
                    false,
                    0,
                    0,
                    Outcome::New,
                    3},
        ReplaceCase{"success_after_access_denied", {5, 0}, false, false, 0, 0, Outcome::New, 2},
        ReplaceCase{"sharing_violation_throughout", {32}, false, false, 0, 32, Outcome::Old, 0},
        ReplaceCase{"access_denied_throughout", {5}, false, false, 0, 5, Outcome::Old, 0},
        ReplaceCase{"replaced_file_held_1175", {1175}, false, false, 0, 1175, Outcome::Old, 0},
        ReplaceCase{"replacement_not_renamed_1176", {1176}, false, false, 0, 1176, Outcome::Old, 1},
        ReplaceCase{"replacement_not_renamed_1176_replaced_gone",
                    {1176},
                    true,
                    false,
                    0,
                    0,
                    Outcome::New,
                    1},
        ReplaceCase{"replacement_not_moved_1177_move_finished",
                    {1177},
                    false,
                    false,
                    0,
                    0,
                    Outcome::New,
                    1},
        ReplaceCase{"replacement_not_moved_1177_old_file_restored",
                    {1177},
                    false,
                    true,
                    0,
                    1177,
                    Outcome::Old,
                    1},
        // The new file cannot take the name, and putting the old one back fails with an error
        // that is no sharing trouble: retried all the same, until it succeeds.
        ReplaceCase{"replacement_not_moved_1177_restore_fails_then_succeeds",
                    {1177},
                    false,
                    true,
                    3,
                    1177,
                    Outcome::Old,
                    1},
        // Neither can take the name throughout: php.ini is missing, both contents are kept.
        ReplaceCase{"replacement_not_moved_1177_restore_fails_throughout",
                    {1177},
                    false,
                    true,
                    kThroughout,
                    1177,
                    Outcome::Missing,
                    1},
        ReplaceCase{"volume_without_replace", {1}, false, false, 0, 0, Outcome::New, 1}),
    [](const testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

TEST(ReplaceKeepingOneVersion, TheRestoreIsRetriedOnAnyFailureWithGrowingPauses) {
  test::TTempDir dir;
  const std::string target = dir.Join("php.ini");
  test::WriteFileBytes(target, "old");
  test::WriteFileBytes(TemporarySiblingPath(target), "new");
  ScriptedOperations operations;
  operations.replaceResults = {kErrorUnableToMoveReplacement2};
  operations.failingMoves[TemporarySiblingPath(target)] = {kThroughout, kIoDeviceError};
  operations.failingMoves[ReplacedSiblingPath(target)] = {kThroughout, kIoDeviceError};
  EXPECT_EQ(ReplaceKeepingOneVersion(operations, TemporarySiblingPath(target), target),
            kErrorUnableToMoveReplacement2);
  // About a second for the new file, then about a second for the old one: 20, 40, 80, 160, 200...
  EXPECT_EQ(operations.paused, milliseconds(2000));
  EXPECT_EQ(operations.pauses, 2 * 8);
}

TEST(ReplaceKeepingOneVersion, AMissingTargetIsMadeByAMoveAndOnlyASpareCopyIsCleared) {
  test::TTempDir dir;
  const std::string target = dir.Join("php.ini");
  test::WriteFileBytes(TemporarySiblingPath(target), "new");
  ScriptedOperations operations;
  EXPECT_EQ(ReplaceKeepingOneVersion(operations, TemporarySiblingPath(target), target), 0);
  EXPECT_EQ(operations.replaceCalls, 0);
  EXPECT_EQ(test::ReadFileBytes(target), "new");

  // A copy of php.ini a stopped run left under the backup name goes; the replace goes through.
  test::WriteFileBytes(ReplacedSiblingPath(target), "new");
  test::WriteFileBytes(TemporarySiblingPath(target), "newer");
  EXPECT_EQ(ReplaceKeepingOneVersion(operations, TemporarySiblingPath(target), target), 0);
  EXPECT_EQ(test::ReadFileBytes(target), "newer");
  EXPECT_EQ(test::ListDirectory(dir.Path()), Names{"php.ini"});

  // One with other bytes may be the only copy of a content: the replace does not start.
  test::WriteFileBytes(ReplacedSiblingPath(target), "only copy");
  test::WriteFileBytes(TemporarySiblingPath(target), "newest");
  EXPECT_EQ(ReplaceKeepingOneVersion(operations, TemporarySiblingPath(target), target),
            kAlreadyExists);
  EXPECT_EQ(operations.replaceCalls, 1);
  EXPECT_EQ(test::ReadFileBytes(target), "newer");
  EXPECT_EQ(test::ReadFileBytes(ReplacedSiblingPath(target)), "only copy");
}

struct LeftoverCase {
  const char* name;
  const char* target;  // null: missing
  const char* backup;  // php.ini.bak; null: missing
  const char* replaced;
  int moveFailures;
  TLeftover expected;
  const char* targetAfter;    // null: missing
  const char* replacedAfter;  // null: gone
};

void PrintTo(const LeftoverCase& c, std::ostream* out) { *out << c.name; }

class RecoverReplacedTest : public testing::TestWithParam<LeftoverCase> {};

TEST_P(RecoverReplacedTest, PutsPhpIniBackAndDeletesOnlyASpareCopy) {
  const LeftoverCase& c = GetParam();
  test::TTempDir dir;
  const std::string target = dir.Join("php.ini");
  const std::string backup = dir.Join("php.ini.bak");
  const std::string replaced = ReplacedSiblingPath(target);
  if (c.target != nullptr) test::WriteFileBytes(target, c.target);
  if (c.backup != nullptr) test::WriteFileBytes(backup, c.backup);
  if (c.replaced != nullptr) test::WriteFileBytes(replaced, c.replaced);
  ScriptedOperations operations;
  if (c.moveFailures != 0) operations.failingMoves[replaced] = {c.moveFailures, kIoDeviceError};

  EXPECT_EQ(RecoverReplaced(operations, target, backup), c.expected);
  EXPECT_EQ(fs::exists(target), c.targetAfter != nullptr);
  if (c.targetAfter != nullptr) {
    EXPECT_EQ(test::ReadFileBytes(target), c.targetAfter);
  }
  EXPECT_EQ(fs::exists(replaced), c.replacedAfter != nullptr);
  if (c.replacedAfter != nullptr) {
    EXPECT_EQ(test::ReadFileBytes(replaced), c.replacedAfter);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecoverReplacedTest,
    testing::Values(LeftoverCase{"nothing_left", "ini", "bak", nullptr, 0, TLeftover::None, "ini",
                                 nullptr},
                    LeftoverCase{"missing_put_back", nullptr, "bak", "old", 0, TLeftover::PutBack,
                                 "old", nullptr},
                    LeftoverCase{"missing_put_back_after_failures", nullptr, nullptr, "old", 4,
                                 TLeftover::PutBack, "old", nullptr},
                    LeftoverCase{"missing_not_put_back", nullptr, "bak", "old", kThroughout,
                                 TLeftover::NotPutBack, nullptr, "old"},
                    LeftoverCase{"spare_copy_of_php_ini", "ini", "bak", "ini", 0,
                                 TLeftover::SpareRemoved, "ini", nullptr},
                    LeftoverCase{"spare_copy_of_the_backup", "ini", "bak", "bak", 0,
                                 TLeftover::SpareRemoved, "ini", nullptr},
                    LeftoverCase{"only_copy_of_a_content_kept", "ini", "bak", "other", 0,
                                 TLeftover::SpareKept, "ini", "other"},
                    LeftoverCase{"only_copy_kept_without_backup", "ini", nullptr, "other", 0,
                                 TLeftover::SpareKept, "ini", "other"}),
    [](const testing::TestParamInfo<LeftoverCase>& info) { return std::string(info.param.name); });

// Which failures each retry waits out: another program's hold (sharing and lock violations) for
// an open; that, access denied and the replace's "cannot remove the replaced file" for a step that
// writes; nothing else.
TEST(Retry, WaitsOutOnlyTheFailuresAnotherProgramsHoldCauses) {
  struct Case {
    int code;
    bool whileBusy;
    bool whileHeld;
  };
  for (const Case& c :
       {Case{kErrorSharingViolation, true, true}, Case{kErrorLockViolation, true, true},
        Case{kErrorAccessDenied, true, false}, Case{kErrorUnableToRemoveReplaced, true, false},
        Case{kIoDeviceError, false, false}}) {
    SCOPED_TRACE(c.code);
    for (const bool held : {false, true}) {
      ScriptedOperations operations;
      int failures = 2;
      const auto step = [&] { return failures-- > 0 ? c.code : 0; };
      const int result = held ? RetryWhileHeld(operations, step) : RetryWhileBusy(operations, step);
      const bool retried = held ? c.whileHeld : c.whileBusy;
      EXPECT_EQ(result, retried ? 0 : c.code) << (held ? "while held" : "while busy");
      EXPECT_EQ(operations.pauses, retried ? 2 : 0);
    }
  }
}

TEST(MoveWithoutReplacing, RetriesWhileBusyAndNeverReplaces) {
  test::TTempDir dir;
  const std::string backup = dir.Join("php.ini.bak");
  test::WriteFileBytes(TemporarySiblingPath(backup), "copy");
  ScriptedOperations operations;
  operations.busyMoves = 2;
  EXPECT_EQ(MoveWithoutReplacing(operations, TemporarySiblingPath(backup), backup), 0);
  EXPECT_EQ(operations.pauses, 2);
  EXPECT_EQ(test::ReadFileBytes(backup), "copy");

  test::WriteFileBytes(TemporarySiblingPath(backup), "another");
  EXPECT_EQ(MoveWithoutReplacing(operations, TemporarySiblingPath(backup), backup), kAlreadyExists);
  EXPECT_EQ(operations.pauses, 2);  // an existing name is no reason to wait
  EXPECT_EQ(test::ReadFileBytes(backup), "copy");
}

}  // namespace
}  // namespace velmora
