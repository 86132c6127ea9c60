/*
 * Checks two answers drawn from a file's mode and its stored access list: what the owning group
 * may do, and whether giving the file another group would alter anyone's access. The helpers build
 * the list byte by byte, so the cases need no real files.
 */
#include "platform/access_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace velmora {
namespace {

// An access list as Linux stores it: version 2, then (tag, rights, id) entries, little-endian.

std::string Entry(unsigned tag, unsigned rights, std::uint32_t id = 0xFFFFFFFF) {
  // Eight bytes, low byte first: tag 2 with rights 6 and id 4243 (0x1093) gives 02 00 06 00 93 10
  // 00 00.
  std::string bytes;
  for (unsigned value : {tag & 0xFF, tag >> 8, rights & 0xFF, rights >> 8}) {
    bytes += static_cast<char>(value);
  }
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((id >> shift) & 0xFF);
  return bytes;
}

// The explicit length keeps the three NUL bytes.
const std::string kVersion2("\x02\0\0\0", 4);

// user::rw-, user:4243:rw-, group::<group>, mask::<mask>, other::r-- (what setfacl makes).
std::string NamedUserList(unsigned group, unsigned mask) {
  return kVersion2 + Entry(0x01, 6) + Entry(0x02, 6, 4243) + Entry(0x04, group) +
         Entry(0x10, mask) + Entry(0x20, 4);
}

struct RightsCase {
  const char* name;
  std::uint32_t mode;
  std::string accessList;
  unsigned groupRights;
  bool changeAltersAccess;
};

// Without this GoogleTest would print a case as raw bytes.
void PrintTo(const RightsCase& c, std::ostream* out) { *out << c.name; }

class AccessRulesTest : public testing::TestWithParam<RightsCase> {};

TEST_P(AccessRulesTest, GroupRightsAndWhetherAnotherGroupChangesWhoMayDoWhat) {
  const RightsCase& c = GetParam();
  EXPECT_EQ(OwningGroupRights(c.mode, c.accessList), c.groupRights);
  EXPECT_EQ(GroupChangeAltersAccess(c.mode, c.accessList), c.changeAltersAccess);
}

// A change matters where the group's rights differ from those of others. With a list, the group's
// entry is cut by the mask: 6 & 4 = 4, equal to others' 4, so false.
INSTANTIATE_TEST_SUITE_P(
    Table, AccessRulesTest,
    testing::Values(
        RightsCase{"group_reads_and_writes_others_nothing", 0100660, "", 6, true},
        RightsCase{"group_and_others_alike", 0100644, "", 4, false},
        RightsCase{"group_less_than_others", 0100604, "", 0, true},
        RightsCase{"list_group_entry_like_others", 0100664, NamedUserList(4, 6), 4, false},
        RightsCase{"list_group_entry_writes", 0100664, NamedUserList(6, 6), 6, true},
        RightsCase{"list_mask_limits_group_entry", 0100644, NamedUserList(6, 4), 4, false},
        RightsCase{"unreadable_list_falls_back_to_the_mode", 0100640, std::string("\x02\0\0", 3), 4,
                   true},
        RightsCase{"list_of_another_version", 0100644,
                   std::string("\x03\0\0\0", 4) + Entry(0x04, 6), 4, false}),
    [](const testing::TestParamInfo<RightsCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
