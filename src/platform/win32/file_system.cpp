// Win32 backend: Windows API code only. File-system queries and operations on wide paths.
#include "platform/file_system.h"

#include <optional>
#include <string>
#include <tuple>

#include "platform/replace_file.h"
#include "platform/win32/reparse_point.h"
#include "platform/win32/replace_operations.h"
#include "platform/win32/windows_support.h"

namespace velmora {
namespace {

using win32::WidenPath;

// Errors with which the attribute query says that nothing is there; any other refusal (access,
// sharing) is answered by a directory search instead.
bool MeansAbsent(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return true;
    default:
      return false;
  }
}

bool HasDirectoryBit(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// One existence query for both kinds of entry; one level of link is followed.
bool IsExistingEntry(const std::wstring& path, bool followLinks, bool wantDirectory) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (MeansAbsent(GetLastError())) return false;
    WIN32_FIND_DATAW found;
    win32::TScopedFindHandle search(FindFirstFileExW(path.c_str(), FindExInfoStandard, &found,
                                                     FindExSearchNameMatch, nullptr, 0));
    return search.Valid() && HasDirectoryBit(found.dwFileAttributes) == wantDirectory;
  }
  if (HasDirectoryBit(attributes) != wantDirectory) return false;
  if (!followLinks || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return true;
  std::wstring target;
  switch (win32::FollowLink(path, target)) {
    case win32::TLinkState::TargetFound:
      return IsExistingEntry(target, false, wantDirectory);
    case win32::TLinkState::OtherKind:
    case win32::TLinkState::NoLink:
      return true;
    case win32::TLinkState::TargetMissing:
      break;
  }
  return false;
}

// The final path of the file a handle is open on, without the \\?\ (or \\?\UNC\) prefix the
// call puts before it.
std::wstring FinalPathOf(HANDLE file) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(path.size());
    const DWORD length = GetFinalPathNameByHandleW(file, path.data(), size, FILE_NAME_NORMALIZED);
    if (length == 0) return {};
    if (length < size) {
      path.resize(length);
      break;
    }
    path.resize(length);  // the size needed, terminator included
  }
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\" + path.substr(7);
  if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

// Where a path's last separator stands; npos for a bare name.
std::size_t LastSeparator(const std::wstring& path) { return path.find_last_of(L"\\/"); }

// The directory part of `path`, whose last separator stands at `split`; a drive's root keeps its
// separator (`C:` alone names the drive's current directory).
std::wstring DirectoryOf(const std::wstring& path, std::size_t split) {
  const bool root = split == 0 || path[split - 1] == L':';
  return path.substr(0, root ? split + 1 : split);
}

// The volume and index of the entry at `path` itself; empty when it cannot be opened or asked.
std::optional<std::tuple<DWORD, DWORD, DWORD>> IdentityOf(const std::wstring& path) {
  win32::TScopedHandle entry(CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION information;
  if (!entry.Valid() || !GetFileInformationByHandle(entry.Get(), &information)) return {};
  return std::make_tuple(information.dwVolumeSerialNumber, information.nFileIndexHigh,
                         information.nFileIndexLow);
}

// True when `path` and `finalPath` name one entry: the same name (in any case) in the same
// directory. Where either directory cannot be asked, they count as one, as without the question.
bool IsSameEntry(const std::wstring& path, const std::wstring& finalPath) {
  const std::size_t split = LastSeparator(path);
  const std::size_t finalSplit = LastSeparator(finalPath);
  if (split == std::wstring::npos || finalSplit == std::wstring::npos) return true;
  const std::wstring name = path.substr(split + 1);
  const std::wstring finalName = finalPath.substr(finalSplit + 1);
  if (CompareStringOrdinal(name.data(), static_cast<int>(name.size()), finalName.data(),
                           static_cast<int>(finalName.size()), TRUE) != CSTR_EQUAL) {
    return false;
  }
  const auto directory = IdentityOf(DirectoryOf(path, split));
  const auto finalDirectory = IdentityOf(DirectoryOf(finalPath, finalSplit));
  return !directory || !finalDirectory || *directory == *finalDirectory;
}

}  // namespace

bool IsExistingFile(const std::string& path, bool followLinks) {
  return IsExistingEntry(WidenPath(path), followLinks, false);
}

bool IsExistingDirectory(const std::string& path, bool followLinks) {
  return IsExistingEntry(WidenPath(path), followLinks, true);
}

bool MakeDirectory(const std::string& path) {
  return CreateDirectoryW(WidenPath(path).c_str(), nullptr) != 0;
}

bool RemoveFile(const std::string& path) { return DeleteFileW(WidenPath(path).c_str()) != 0; }

bool IsExistingRegularFile(const std::string& path) {
  if (!IsExistingFile(path, true)) return false;
  // A device or a pipe can answer the attribute query like a file; an open handle tells. It is
  // opened for no access at all, which queries the kind without reading or writing anything.
  win32::TScopedHandle file(CreateFileW(
      WidenPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (file.Valid()) return GetFileType(file.Get()) == FILE_TYPE_DISK;
  // Refused for rights or a lock, as a file can be: the attribute query's answer stands. Any
  // other failure (a console device with no console) is no file.
  const DWORD code = GetLastError();
  return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION;
}

std::string ResolveWriteTarget(const std::string& path) {
  const std::wstring wide = WidenPath(path);
  const std::optional<TReparseTarget> link = win32::ReadReparsePoint(wide);
  if (link && link->kind != TReparseKind::SymbolicLink) return path;
  win32::TScopedHandle file(CreateFileW(
      wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.Valid()) return path;
  const std::wstring target = FinalPathOf(file.Get());
  if (target.empty()) return path;
  // Without reparse data an entry can still lead elsewhere: wine shows a symbolic link of the
  // host as a plain file, and replacing it there would move away the file it names. Only a
  // final path in another directory, or under another name, tells such a link; a short name, a
  // junction or a mapped drive on the way leaves php.ini where it is.
  if (!link && IsSameEntry(wide, target)) return path;
  // A character the working code page lacks turns into '?', which no file name holds: a write
  // there fails rather than replacing the link by a plain file.
  return win32::NarrowToAnsi(target);
}

int RenameNoReplace(const std::string& source, const std::string& destination) {
  // Without MOVEFILE_REPLACE_EXISTING any entry at the name, a link included, makes the move fail.
  win32::TWin32ReplaceOperations operations;
  return MoveWithoutReplacing(operations, source, destination);
}

int ReplaceFileDurably(const std::string& source, const std::string& target) {
  win32::TWin32ReplaceOperations operations;
  return ReplaceKeepingOneVersion(operations, source, target);
}

bool IsReadOnlyFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WidenPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
         !HasDirectoryBit(attributes);
}

int ProbeWritable(const std::string& path) {
  // Asked first: the attribute is the user's to clear, and waiting would not change it.
  if (IsReadOnlyFile(path)) return ERROR_ACCESS_DENIED;
  const std::wstring wide = WidenPath(path);
  // Others may go on reading, writing and deleting: the probe only asks whether a write would be
  // allowed, and a program holding the file for a moment (a scanner, an indexer, an editor) is
  // waited for.
  win32::TWin32ReplaceOperations operations;
  return RetryWhileBusy(operations, [&] {
    win32::TScopedHandle file(CreateFileW(wide.c_str(), GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Valid()) return 0;
    const DWORD code = GetLastError();
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? 0
                                                                        : static_cast<int>(code);
  });
}

bool MeansNoPermission(int code) {
  return code == ERROR_ACCESS_DENIED || code == ERROR_WRITE_PROTECT;
}

std::string SystemErrorText(int code) {
  constexpr DWORD kUnits = 255;
  wchar_t text[kUnits];
  // Inserts stay as they are: the message is asked for without arguments.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           static_cast<DWORD>(code), LANG_USER_DEFAULT, text, kUnits, nullptr);
  if (n > 1 && text[n - 2] == L'\r' && text[n - 1] == L'\n') n -= 2;
  return win32::NarrowToAnsi(std::wstring_view(text, n));
}

}  // namespace velmora
