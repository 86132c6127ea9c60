// Win32 backend: Windows API code only. Reading a link's target for the existence queries.
#include "platform/win32/reparse_point.h"

#include "platform/win32/windows_support.h"

namespace velmora::win32 {
namespace {

constexpr DWORD kReparseBufferSize = 16384;  // the largest reparse data there is

std::wstring AsWide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

std::u16string AsUtf16(const std::wstring& text) {
  return std::u16string(text.begin(), text.end());
}

// The absolute form of a path, "." and ".." resolved against the current directory and drive.
std::wstring FullPath(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(full.size());
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0) return path;
    if (length < size) {
      full.resize(length);
      return full;
    }
    full.resize(length);  // the size needed, terminator included
  }
}

}  // namespace

std::optional<TReparseTarget> ReadReparsePoint(const std::wstring& path) {
  TScopedHandle link(CreateFileW(
      path.c_str(), FILE_READ_EA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!link.Valid()) return std::nullopt;
  std::string buffer(kReparseBufferSize, '\0');
  DWORD returned = 0;
  if (!DeviceIoControl(link.Get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                       kReparseBufferSize, &returned, nullptr)) {
    // An entry that carries the reparse attribute without holding reparse data says so, and keeps
    // saying so for the caller: it is no link (wine marks the root of a drive mapped to "/" so).
    if (GetLastError() != ERROR_NOT_A_REPARSE_POINT) SetLastError(ERROR_REPARSE_TAG_INVALID);
    return std::nullopt;
  }
  buffer.resize(returned);
  std::optional<TReparseTarget> data = ParseReparseData(buffer);
  if (!data) SetLastError(ERROR_REPARSE_TAG_INVALID);
  return data;
}

TLinkState FollowLink(const std::wstring& path, std::wstring& target) {
  const std::optional<TReparseTarget> data = ReadReparsePoint(path);
  if (!data) {
    return GetLastError() == ERROR_NOT_A_REPARSE_POINT ? TLinkState::NoLink
                                                       : TLinkState::TargetMissing;
  }
  if (data->kind == TReparseKind::Other) {
    SetLastError(ERROR_REPARSE_TAG_INVALID);
    return TLinkState::OtherKind;
  }
  target = data->relative ? FullPath(AsWide(JoinToLinkDirectory(AsUtf16(path), data->target)))
                          : AsWide(data->target);
  WIN32_FIND_DATAW found;
  TScopedFindHandle search(FindFirstFileExW(target.c_str(), FindExInfoStandard, &found,
                                            FindExSearchNameMatch, nullptr, 0));
  return search.Valid() ? TLinkState::TargetFound : TLinkState::TargetMissing;
}

}  // namespace velmora::win32
