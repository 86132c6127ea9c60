/*
 * Turns the raw bytes of a reparse point into a kind and a UTF-16 target, without calling the
 * system. ParseReparseData checks that the header and fixed fields are present before reading
 * them, then has ReadName extract the name. A buffer that fails a check gives nullopt, while an
 * unhandled tag gives TReparseKind::Other. Joining a relative target to the link's directory is a
 * separate step, left to the caller.
 */
#include "platform/reparse_data.h"

namespace velmora {
namespace {

// Field offsets of the buffer, all integers little-endian; name offsets and lengths count bytes
// from the start of the path buffer.
constexpr std::size_t kHeaderSize = 8;      // tag (4), data length (2), reserved (2)
constexpr std::size_t kNameFieldsSize = 8;  // substitute offset, length, print offset, length
constexpr std::size_t kSymlinkFlagsSize = 4;
constexpr std::uint32_t kSymlinkFlagRelative = 1;
constexpr std::size_t kDevicePrefixUnits = 4;  // the \??\ before a junction's target

// Goes from the highest byte down, so bytes 34 12 give 0x1234. Bounds are not checked here:
// callers must ensure that `at + size` fits, with `size` at most 4.
std::uint32_t ReadLe(std::string_view bytes, std::size_t at, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = size; i > 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i - 1]);
  }
  return value;
}

// The UTF-16 name at `offset`/`length` inside `pathBuffer`; empty when it lies outside it.
std::optional<std::u16string> ReadName(std::string_view pathBuffer, std::uint32_t offset,
                                       std::uint32_t length) {
  // The offset is compared first, so the subtraction cannot wrap.
  if (offset % 2 != 0 || length % 2 != 0 || offset > pathBuffer.size() ||
      length > pathBuffer.size() - offset) {
    return std::nullopt;
  }
  std::u16string name;
  for (std::uint32_t i = 0; i < length; i += 2) {
    name += static_cast<char16_t>(ReadLe(pathBuffer, offset + i, 2));
  }
  return name;
}

}  // namespace

std::optional<TReparseTarget> ParseReparseData(std::string_view bytes) {
  if (bytes.size() < kHeaderSize) return std::nullopt;
  const std::uint32_t tag = ReadLe(bytes, 0, 4);
  const std::uint32_t dataLength = ReadLe(bytes, 4, 2);
  if (dataLength > bytes.size() - kHeaderSize) return std::nullopt;
  const std::string_view data = bytes.substr(kHeaderSize, dataLength);

  TReparseTarget result;
  if (tag != kReparseTagMountPoint && tag != kReparseTagSymlink) return result;

  const bool isLink = tag == kReparseTagSymlink;
  // Names start at byte 12 of the data for a symbolic link, at 8 for a junction.
  const std::size_t pathStart = kNameFieldsSize + (isLink ? kSymlinkFlagsSize : 0);
  if (data.size() < pathStart) return std::nullopt;
  const std::string_view pathBuffer = data.substr(pathStart);
  if (isLink) {
    const auto name = ReadName(pathBuffer, ReadLe(data, 4, 2), ReadLe(data, 6, 2));
    if (!name) return std::nullopt;
    result.kind = TReparseKind::SymbolicLink;
    result.target = *name;
    result.relative = (ReadLe(data, 8, 4) & kSymlinkFlagRelative) != 0;
  } else {
    const auto name = ReadName(pathBuffer, ReadLe(data, 0, 2), ReadLe(data, 2, 2));
    if (!name || name->size() < kDevicePrefixUnits) return std::nullopt;
    result.kind = TReparseKind::Junction;
    // The four units are dropped by count, not compared.
    result.target = name->substr(kDevicePrefixUnits);
  }
  return result;
}

std::u16string JoinToLinkDirectory(std::u16string_view linkPath, std::u16string_view target) {
  std::size_t end = linkPath.size();
  // The separator is kept: C:\a\link with target b gives C:\a\b. Without any separator the target
  // stands alone.
  while (end > 0 && linkPath[end - 1] != u'\\' && linkPath[end - 1] != u'/' &&
         linkPath[end - 1] != u':') {
    --end;
  }
  return std::u16string(linkPath.substr(0, end)) + std::u16string(target);
}

}  // namespace velmora
