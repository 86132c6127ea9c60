// Windows backend of the fault-injection helpers. Under wine, links cannot be made and
// read-only attributes do not stop root, so these report that they cannot help.
#include "../fault_injection.h"

namespace velmora::test {

bool MakeSymbolicLink(const std::string&, const std::string&) { return false; }

bool SetImmutable(const std::string&, bool) { return false; }

SmallDisk::SmallDisk(const std::string& directory, unsigned long) : directory_(directory) {}

SmallDisk::~SmallDisk() = default;

}  // namespace velmora::test
