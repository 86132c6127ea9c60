// Portable: the rights of a file's owning group, from its mode and its POSIX access list.
#include "platform/access_rules.h"

#include <cstddef>

namespace velmora {
namespace {

// The layout Linux gives the attribute: a 32-bit version, then entries of a 16-bit tag, 16-bit
// rights and a 32-bit id, all little-endian.
constexpr std::uint32_t kVersion = 2;
constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kEntrySize = 8;
constexpr unsigned kOwningGroupTag = 0x04;
constexpr unsigned kMaskTag = 0x10;

unsigned LittleEndian(std::string_view bytes, std::size_t at, std::size_t size) {
  unsigned value = 0;
  for (std::size_t i = size; i-- > 0;)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace

unsigned OwningGroupRights(std::uint32_t mode, std::string_view accessList) {
  const unsigned modeRights = (mode >> 3) & 7;
  if (accessList.size() < kHeaderSize || (accessList.size() - kHeaderSize) % kEntrySize != 0 ||
      LittleEndian(accessList, 0, 4) != kVersion) {
    return modeRights;
  }
  unsigned group = modeRights;
  unsigned mask = 7;
  for (std::size_t at = kHeaderSize; at < accessList.size(); at += kEntrySize) {
    const unsigned tag = LittleEndian(accessList, at, 2);
    const unsigned rights = LittleEndian(accessList, at + 2, 2) & 7;
    if (tag == kOwningGroupTag) group = rights;
    if (tag == kMaskTag) mask = rights;
  }
  return group & mask;
}

bool GroupChangeAltersAccess(std::uint32_t mode, std::string_view accessList) {
  return OwningGroupRights(mode, accessList) != (mode & 7);
}

}  // namespace velmora
