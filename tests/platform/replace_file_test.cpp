// The decisions of a replace that can stop half-way, fed every outcome ReplaceFileW documents
// through a fake that leaves real files in a temporary directory as Windows would. Runs on every
// build, so the Windows logic is tested natively too.
#include "platform/replace_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "test_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using Names = std::vector<std::string>;

constexpr int kAlreadyExists = 183;

// Each call takes the next scripted result (the last one again once the script is done) and
// leaves the files as the documented outcome of that result does.
class ScriptedOperations : public TReplaceOperations {
 public:
  std::vector<int> replaceResults = {0};
  bool replacedLost = false;      // 1176 as without a backup name: the replaced file is gone
  std::string failingMoveSource;  // moves of this file fail with a sharing violation
  int busyMoves = 0;              // so many first moves fail with a sharing violation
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
    if (from == failingMoveSource || busyMoves-- > 0) return kErrorSharingViolation;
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
};

struct ReplaceCase {
  const char* name;
  std::vector<int> results;
  bool replacedLost;
  bool newFileCannotMove;
  int expectedCode;
  bool expectNewContent;  // else the old content, with the new file left for the caller
  int expectedTries;      // 0: as many as a second of pauses allows
};

void PrintTo(const ReplaceCase& c, std::ostream* out) { *out << c.name; }

class ReplaceOutcomeTest : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceOutcomeTest, LeavesPhpIniWholeUnderItsOwnName) {
  const ReplaceCase& c = GetParam();
  test::TempDir dir;
  const std::string target = dir.Join("php.ini");
  const std::string source = TemporarySiblingPath(target);
  test::WriteFileBytes(target, "old");
  test::WriteFileBytes(source, "new");
  ScriptedOperations operations;
  operations.replaceResults = c.results;
  operations.replacedLost = c.replacedLost;
  if (c.newFileCannotMove) operations.failingMoveSource = source;

  EXPECT_EQ(ReplaceKeepingOneVersion(operations, source, target), c.expectedCode);
  EXPECT_EQ(test::ReadFileBytes(target), c.expectNewContent ? "new" : "old");
  EXPECT_EQ(test::ListDirectory(dir.Path()),
            c.expectNewContent ? Names{"php.ini"} : (Names{"php.ini", "php.ini.velmora-new"}));
  if (c.expectedTries > 0) {
    EXPECT_EQ(operations.replaceCalls, c.expectedTries);
  } else {
    // Busy throughout: retried with growing pauses until about a second has passed.
    EXPECT_EQ(operations.paused, milliseconds(1000));
    EXPECT_GE(operations.replaceCalls, 5);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReplaceOutcomeTest,
    testing::Values(
        ReplaceCase{"success", {0}, false, false, 0, true, 1},
        ReplaceCase{"success_after_two_sharing_violations", {32, 32, 0}, false, false, 0, true, 3},
        ReplaceCase{"success_after_access_denied", {5, 0}, false, false, 0, true, 2},
        ReplaceCase{"sharing_violation_throughout", {32}, false, false, 32, false, 0},
        ReplaceCase{"access_denied_throughout", {5}, false, false, 5, false, 0},
        ReplaceCase{"replaced_file_held_1175", {1175}, false, false, 1175, false, 0},
        ReplaceCase{"replacement_not_renamed_1176", {1176}, false, false, 1176, false, 1},
        ReplaceCase{"replacement_not_renamed_1176_replaced_gone", {1176}, true, false, 0, true, 1},
        ReplaceCase{"replacement_not_moved_1177_move_finished", {1177}, false, false, 0, true, 1},
        ReplaceCase{
            "replacement_not_moved_1177_old_file_restored", {1177}, false, true, 1177, false, 1},
        ReplaceCase{"volume_without_replace", {1}, false, false, 0, true, 1}),
    [](const testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

TEST(ReplaceKeepingOneVersion, AMissingTargetIsMadeByAMoveAndASpareCopyIsCleared) {
  test::TempDir dir;
  const std::string target = dir.Join("php.ini");
  test::WriteFileBytes(TemporarySiblingPath(target), "new");
  ScriptedOperations operations;
  EXPECT_EQ(ReplaceKeepingOneVersion(operations, TemporarySiblingPath(target), target), 0);
  EXPECT_EQ(operations.replaceCalls, 0);
  EXPECT_EQ(test::ReadFileBytes(target), "new");

  // A copy a stopped run left under the backup name goes; the replace itself then goes through.
  test::WriteFileBytes(ReplacedSiblingPath(target), "spare");
  test::WriteFileBytes(TemporarySiblingPath(target), "newer");
  EXPECT_EQ(ReplaceKeepingOneVersion(operations, TemporarySiblingPath(target), target), 0);
  EXPECT_EQ(test::ReadFileBytes(target), "newer");
  EXPECT_EQ(test::ListDirectory(dir.Path()), Names{"php.ini"});
}

TEST(MoveWithoutReplacing, RetriesWhileBusyAndNeverReplaces) {
  test::TempDir dir;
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
