#include "platform/run_lock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace velmora {
namespace {

using Names = std::vector<std::string>;
using std::chrono::milliseconds;

// Two locks in one process stand for two runs: each is its own open of the lock, as another
// process's would be.
TEST(RunLock, IsHeldByOneAtATimeAndLeavesNothingBehind) {
  test::TTempDir dir;
  const std::string ini = dir.Join("php.ini");
  test::WriteFileBytes(ini, "x");
  {
    const TRunLock first(ini, milliseconds(0));
    EXPECT_FALSE(first.Busy());
    const TRunLock second(ini, milliseconds(100));
    EXPECT_TRUE(second.Busy());
  }
  {
    const TRunLock after(ini, milliseconds(0));
    EXPECT_FALSE(after.Busy());
  }
  // (On Windows the lock is a file that exists only while it is held.)
  EXPECT_EQ(test::ListDirectory(dir.Path()), Names{"php.ini"});
}

TEST(RunLock, ADirectoryThatCannotHoldALockLetsTheRunGoOn) {
  test::TTempDir dir;
  const std::string missing = dir.Join("gone") + test::Separator() + "php.ini";
  const TRunLock lock(missing, milliseconds(0));
  EXPECT_FALSE(lock.Busy());
  EXPECT_EQ(test::ListDirectory(dir.Path()), Names{});
}

}  // namespace
}  // namespace velmora
