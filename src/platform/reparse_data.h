#pragma once
// Reparse-point data as the file system returns it for a link (the FSCTL_GET_REPARSE_POINT
// buffer), read into its target. Pure functions on bytes and UTF-16 text, compiled on every build
// so they are tested everywhere; only the Windows backend reads real buffers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::uint32_t kReparseTagMountPoint = 0xA0000003;  // a junction
inline constexpr std::uint32_t kReparseTagSymlink = 0xA000000C;

enum class TReparseKind {
  Junction,      // target: the substitute name without its leading \??\ (four units)
  SymbolicLink,  // target: the print name; `relative` when bit 0 of the link's flags is set
  Other,         // a reparse point of another kind (cloud file, deduplication, ...): no target
};

struct TReparseTarget {
  TReparseKind kind = TReparseKind::Other;
  std::u16string target;
  bool relative = false;
};

// Reads a reparse-point buffer. Empty when it is malformed: shorter than its header, a data
// length past its end, or a name that lies outside the data.
std::optional<TReparseTarget> ParseReparseData(std::string_view bytes);

// Where a relative link target lies: the link's own directory part (everything up to its last
// '\', '/' or ':') followed by the target. Not yet made absolute.
std::u16string JoinToLinkDirectory(std::u16string_view linkPath, std::u16string_view target);

}  // namespace velmora
