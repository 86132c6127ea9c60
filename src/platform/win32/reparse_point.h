#pragma once
// Win32 backend: reading the target of a link (symbolic link or junction) from the file system.

#include <optional>
#include <string>

#include "platform/reparse_data.h"

namespace velmora::win32 {

// The reparse data of the entry at `path` itself (a link is opened, not followed). Empty when the
// entry cannot be opened, is no reparse point (the last error is then ERROR_NOT_A_REPARSE_POINT),
// or its data is malformed.
std::optional<TReparseTarget> ReadReparsePoint(const std::wstring& path);

enum class TLinkState {
  TargetFound,    // `target` holds the absolute path of an existing entry
  TargetMissing,  // the link cannot be read, or what it names is not there
  OtherKind,      // a reparse point that is no link: it stands for itself
  NoLink,         // marked as a reparse point but holding no reparse data: it stands for itself
};

// Follows the link at `path` one level.
TLinkState FollowLink(const std::wstring& path, std::wstring& target);

}  // namespace velmora::win32
