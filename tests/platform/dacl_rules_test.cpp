// How a new file takes on Windows the owner and DACL of the file it stands in for, through the
// seam of its operations, on every build. Under wine this cannot be seen on real files: wine keeps
// no real DACL (its SetSecurityInfo only sets the file's mode, 0775), so the rules are tested here.
#include "platform/dacl_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/replace_file.h"

namespace velmora {
namespace {

constexpr std::uint32_t kOwner = kOwnerSecurityInformation;
constexpr std::uint32_t kDacl = kDaclSecurityInformation;
constexpr std::uint32_t kProtected = kProtectedDaclSecurityInformation;
constexpr std::uint32_t kUnprotected = kUnprotectedDaclSecurityInformation;

// Answers the model's read with `readResult`, and each Apply with the next of `applyResults`.
class ScriptedSecurity : public TSecurityOperations {
 public:
  int readResult = 0;
  bool daclProtected = false;
  std::vector<int> applyResults;
  std::vector<std::uint32_t> applied;

  int ReadModel(bool& isProtected) override {
    isProtected = daclProtected;
    return readResult;
  }
  int Apply(std::uint32_t information) override {
    applied.push_back(information);
    return applied.size() <= applyResults.size() ? applyResults[applied.size() - 1] : 0;
  }
};

struct SecurityCase {
  const char* name;
  int readResult;
  bool daclProtected;
  std::vector<int> applyResults;
  std::vector<std::uint32_t> expectedCalls;
  int expectedResult;
};

void PrintTo(const SecurityCase& c, std::ostream* out) { *out << c.name; }

class CopySecurityTest : public testing::TestWithParam<SecurityCase> {};

TEST_P(CopySecurityTest, CopiesOwnerAndDaclOrTheDaclAloneOrFails) {
  const SecurityCase& c = GetParam();
  ScriptedSecurity operations;
  operations.readResult = c.readResult;
  operations.daclProtected = c.daclProtected;
  operations.applyResults = c.applyResults;
  EXPECT_EQ(CopySecurity(operations), c.expectedResult);
  EXPECT_EQ(operations.applied, c.expectedCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CopySecurityTest,
    testing::Values(
        // A model that inherits from its directory: so does the copy.
        SecurityCase{
            "owner_and_inheriting_dacl", 0, false, {0}, {kOwner | kDacl | kUnprotected}, 0},
        // A model cut off from inheritance (administrators alone): the copy is cut off too, so the
        // directory's entries for users do not reach it.
        SecurityCase{"owner_and_protected_dacl", 0, true, {0}, {kOwner | kDacl | kProtected}, 0},
        // A plain user may not give the file to php.ini's owner: the DACL alone, still protected.
        SecurityCase{"owner_refused_invalid_owner",
                     0,
                     true,
                     {kErrorInvalidOwner, 0},
                     {kOwner | kDacl | kProtected, kDacl | kProtected},
                     0},
        // The handle was opened without WRITE_OWNER.
        SecurityCase{"owner_refused_access_denied",
                     0,
                     false,
                     {kErrorAccessDenied, 0},
                     {kOwner | kDacl | kUnprotected, kDacl | kUnprotected},
                     0},
        SecurityCase{"owner_refused_privilege_not_held",
                     0,
                     false,
                     {kErrorPrivilegeNotHeld, 0},
                     {kOwner | kDacl | kUnprotected, kDacl | kUnprotected},
                     0},
        // Without the DACL the file would keep the directory's: the copy fails.
        SecurityCase{"dacl_refused",
                     0,
                     true,
                     {kErrorAccessDenied, kErrorAccessDenied},
                     {kOwner | kDacl | kProtected, kDacl | kProtected},
                     kErrorAccessDenied},
        SecurityCase{
            "other_failure_is_not_retried", 0, false, {87}, {kOwner | kDacl | kUnprotected}, 87},
        // The model cannot be read: nothing is set, and the copy fails.
        SecurityCase{"model_unreadable", kErrorAccessDenied, false, {}, {}, kErrorAccessDenied},
        // No model: the file keeps what it was made with, as a new file would.
        SecurityCase{"model_missing", kErrorFileNotFound, false, {}, {}, 0}),
    [](const testing::TestParamInfo<SecurityCase>& info) { return std::string(info.param.name); });

TEST(SecurityInformationFor, GivesTheSystemsFlags) {
  EXPECT_EQ(SecurityInformationFor(true, false), 0x20000005u);
  EXPECT_EQ(SecurityInformationFor(false, true), 0x80000004u);
}

}  // namespace
}  // namespace velmora
