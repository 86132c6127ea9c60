#pragma once
// Portable rules about POSIX access: which rights a file's owning group has, and whether giving
// the file to another group would change what someone may do. Pure functions, tested everywhere.

#include <cstdint>
#include <string_view>

namespace velmora {

// The name of the extended attribute in which Linux keeps a file's POSIX access list.
inline constexpr std::string_view kAccessListAttribute = "system.posix_acl_access";

// The rights (read 4, write 2, execute 1) the members of a file's owning group have, from its mode
// and its access list as the extended attribute holds it (empty: none). With a list, the owning
// group's entry as the mask limits it; without one (or with one that cannot be read), the mode's
// group bits.
unsigned OwningGroupRights(std::uint32_t mode, std::string_view accessList);

// True when giving a file of `mode` and `accessList` to another owning group changes what someone
// may do: the old group's members fall back to everybody else's rights, and the new group's
// members get the old group's. Only when those two are the same does nobody gain or lose.
bool GroupChangeAltersAccess(std::uint32_t mode, std::string_view accessList);

}  // namespace velmora
