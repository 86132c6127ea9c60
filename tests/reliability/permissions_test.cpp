// Who may read and write php.ini stays as it was: the new php.ini and the backup keep the owner
// where the user may give it (root), the group where the user belongs to it, the permission bits
// and the POSIX access list. Where the group cannot be kept and that would change who may do what,
// the run stops with php.ini as it was. POSIX only: run as root, the tool as nobody (setpriv).
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fault_injection.h"
#include "reliability_support.h"

namespace velmora::test {
namespace {

using Names = std::vector<std::string>;

const char kPhpIni[] = "[PHP]\nengine = On\n";
// A group only the runs given it belong to, as www-data is PHP-FPM's.
constexpr gid_t kServerGroup = 4242;
constexpr uid_t kOtherUser = 4243;

struct Ownership {
  uid_t owner;
  gid_t group;
  mode_t mode;
  bool operator==(const Ownership&) const = default;
};

void PrintTo(const Ownership& o, std::ostream* out) {
  *out << o.owner << ":" << o.group << " " << std::oct << o.mode << std::dec;
}

Ownership OwnershipOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {};
  return {info.st_uid, info.st_gid, static_cast<mode_t>(info.st_mode & 07777)};
}

bool SetOwnership(const std::string& path, const Ownership& o) {
  return chown(path.c_str(), o.owner, o.group) == 0 && chmod(path.c_str(), o.mode) == 0;
}

uid_t Nobody() {
  const passwd* user = getpwnam("nobody");
  return user != nullptr ? user->pw_uid : 65534;
}

gid_t NoGroup() {
  const group* found = getgrnam("nogroup");
  return found != nullptr ? found->gr_gid : 65534;
}

struct AccessCase {
  const char* name;
  Ownership directory;
  Ownership ini;
  const char* accessEntry;  // added to php.ini's access list (setfacl's form); null: none
  const char* groups;       // nobody's supplementary groups
  bool backupPresent;       // a backup of the same ownership is there before the run
  Ownership expected;       // of php.ini and the new backup after a patched run
  const char* refusedFile;  // null: patched; else the file whose creation the error names
};

void PrintTo(const AccessCase& c, std::ostream* out) { *out << c.name; }

class OwnershipTest : public testing::TestWithParam<AccessCase> {};

TEST_P(OwnershipTest, IsKeptOrTheRunStopsWithPhpIniAsItWas) {
  const AccessCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "needs root to set owners and run as nobody";
  TPhpDirectory php;
  const std::vector<std::string> files =
      c.backupPresent ? Names{"php.ini", "php.ini.bak"} : Names{"php.ini"};
  for (const std::string& name : files) {
    WriteFileBytes(php.At(name), kPhpIni);
    ASSERT_TRUE(SetOwnership(php.At(name), c.ini));
    if (c.accessEntry != nullptr && !AddAccessListEntry(php.At(name), c.accessEntry)) {
      GTEST_SKIP() << "no access lists here";
    }
  }
  const Ownership before = OwnershipOf(php.At("php.ini"));
  const std::string accessListBefore = AccessListOf(php.At("php.ini"));
  ASSERT_TRUE(SetOwnership(DirectoryOf(php), c.directory));
  const TFaultRun run = RunUnprivileged(php.At("velmora"), "/", c.groups);
  if (!run.supported) GTEST_SKIP() << "cannot run a program as another user here";

  EXPECT_EQ(run.result.exitCode, 0);
  if (c.refusedFile == nullptr) {
    EXPECT_EQ(run.result.out, php.Banner() + php.OkLine());
    for (const char* name : {"php.ini", "php.ini.bak"}) {
      EXPECT_EQ(OwnershipOf(php.At(name)), c.expected) << name;
      if (c.accessEntry != nullptr) {
        const std::string kept = AccessListOf(php.At(name));
        EXPECT_NE(kept.find("user:nobody:rw-"), std::string::npos) << name << ":\n" << kept;
      }
    }
    return;
  }
  EXPECT_EQ(run.result.out, php.Banner() +
                                "[ERROR] Failed to patch php.ini: Unable to create file \"" +
                                php.At(c.refusedFile) + "\": Operation not permitted\r\n");
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), kPhpIni);
  EXPECT_EQ(OwnershipOf(php.At("php.ini")), before);
  EXPECT_EQ(AccessListOf(php.At("php.ini")), accessListBefore);
  Names entries = files;
  entries.insert(entries.begin(), "cert");
  EXPECT_EQ(php.Entries(), entries);
}

const uid_t kNobody = Nobody();
const gid_t kNoGroup = NoGroup();

INSTANTIATE_TEST_SUITE_P(
    Table, OwnershipTest,
    testing::Values(
        // root:www-data 0660 in a directory the group may write, run by a member of the group:
        // the owner cannot be kept, the group can, and PHP-FPM keeps reading php.ini.
        AccessCase{"owner_lost_group_kept",
                   {0, kServerGroup, 0770},
                   {0, kServerGroup, 0660},
                   nullptr,
                   "4242",
                   false,
                   {kNobody, kServerGroup, 0660},
                   nullptr},
        // nobody may write php.ini through its own entry but is not in the group, which may
        // write too: a new file would take the group's write right, at the backup already.
        AccessCase{"group_lost_takes_write_at_the_backup",
                   {0, 0, 0777},
                   {0, kServerGroup, 0664},
                   "u:nobody:rw",
                   "",
                   false,
                   {},
                   "php.ini.bak"},
        AccessCase{"group_lost_takes_write_at_the_save",
                   {0, 0, 0777},
                   {0, kServerGroup, 0664},
                   "u:nobody:rw",
                   "",
                   true,
                   {},
                   "php.ini"},
        // The group has what everybody has (the mask only makes room for nobody's entry): a new
        // group changes nothing, and nobody keeps the write right the entry gives.
        AccessCase{"group_lost_changes_nothing_entry_kept",
                   {0, 0, 0777},
                   {0, 0, 0644},
                   "u:nobody:rw",
                   "",
                   false,
                   {kNobody, kNoGroup, 0664},
                   nullptr}),
    [](const testing::TestParamInfo<AccessCase>& info) { return std::string(info.param.name); });

// Run by root, who may keep the owner and the group: an entry for another user is kept too.
TEST(AccessList, IsKeptByTheNewPhpIniAndTheBackup) {
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini"), kPhpIni);
  const std::string entry = "u:" + std::to_string(kOtherUser) + ":rw";
  if (!AddAccessListEntry(php.At("php.ini"), entry)) GTEST_SKIP() << "no access lists here";
  const std::string accessList = AccessListOf(php.At("php.ini"));
  ASSERT_NE(accessList.find("user:4243:rw-"), std::string::npos) << accessList;

  const TRunResult run = php.Run();
  EXPECT_EQ(run.out, php.Banner() + php.OkLine());
  EXPECT_EQ(AccessListOf(php.At("php.ini")), accessList);
  EXPECT_EQ(AccessListOf(php.At("php.ini.bak")), accessList);
}

// True when the user nobody can read `path` (setpriv, as root).
bool NobodyCanRead(const std::string& path) {
  const std::string command =
      "setpriv --reuid=nobody --regid=nogroup --clear-groups cat '" + path + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// A directory whose default access list lets nobody read every new file, and in it a php.ini of
// mode 0640 with no access list, which nobody cannot read. The new files of a run inherit the
// directory's list; php.ini had none, so neither the new php.ini nor the backup may keep one.
class InheritedAccessList : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to read as nobody";
    if (std::system("setpriv --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv";
    ASSERT_TRUE(SetOwnership(DirectoryOf(php_), {0, 0, 0755}));
    // Made before the directory's default list, so it has no list of its own.
    WriteFileBytes(php_.At("php.ini"), kPhpIni);
    ASSERT_TRUE(SetOwnership(php_.At("php.ini"), {0, 0, 0640}));
    if (!AddAccessListEntry(DirectoryOf(php_), "d:u:nobody:r")) {
      GTEST_SKIP() << "no access lists here";
    }
    // The fault is there to be made: a file made here with the same mode, nobody can read.
    const std::string probe = php_.At("probe");
    WriteFileBytes(probe, kPhpIni);
    ASSERT_TRUE(SetOwnership(probe, {0, 0, 0640}));
    ASSERT_TRUE(NobodyCanRead(probe)) << AccessListOf(probe);
    RemoveTree(probe);
    ASSERT_EQ(AccessListOf(php_.At("php.ini")).find("nobody"), std::string::npos);
    ASSERT_FALSE(NobodyCanRead(php_.At("php.ini")));
  }

  TPhpDirectory php_;
};

TEST_F(InheritedAccessList, GivesNobodyAccessToNeitherPhpIniNorTheBackup) {
  const TRunResult run = php_.Run();
  EXPECT_EQ(run.out, php_.Banner() + php_.OkLine());
  for (const char* name : {"php.ini", "php.ini.bak"}) {
    const std::string list = AccessListOf(php_.At(name));
    EXPECT_EQ(list.find("nobody"), std::string::npos) << name << ":\n" << list;
    EXPECT_EQ(OwnershipOf(php_.At(name)), (Ownership{0, 0, 0640})) << name;
    EXPECT_FALSE(NobodyCanRead(php_.At(name))) << name;
  }
}

// The position (from 1) of the first of `calls` that begins with `call` and names `file`; 0 when
// none does.
std::size_t FirstCall(const std::vector<std::string>& calls, const std::string& call,
                      const std::string& file) {
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].rfind(call + "(", 0) == 0 &&
        calls[i].find("/" + file + ">") != std::string::npos) {
      return i + 1;
    }
  }
  return 0;
}

// The inherited list goes, and the mode is set, before the first byte of content is written: the
// content is never readable by more people than php.ini's, not even for a moment.
TEST_F(InheritedAccessList, IsRemovedBeforeTheFirstByteIsWritten) {
  const std::vector<std::string> calls =
      TraceSystemCalls(php_.At("velmora"), "/", "fremovexattr,fchmod,write");
  if (calls.empty()) GTEST_SKIP() << "cannot trace system calls here";
  for (const char* file : {"php.ini.bak.velmora-new", "php.ini.velmora-new"}) {
    const std::size_t removed = FirstCall(calls, "fremovexattr", file);
    const std::size_t mode = FirstCall(calls, "fchmod", file);
    const std::size_t written = FirstCall(calls, "write", file);
    ASSERT_GT(removed, 0u) << file;
    EXPECT_LT(removed, mode) << file;
    EXPECT_LT(mode, written) << file;
  }
  EXPECT_EQ(AccessListOf(php_.At("php.ini")).find("nobody"), std::string::npos);
}

}  // namespace
}  // namespace velmora::test
