// Win32 backend: Windows API code only. The file operations a replace is made of.
#include "platform/win32/replace_operations.h"

#include "platform/file_system.h"
#include "platform/win32/windows_support.h"

namespace velmora::win32 {
namespace {

int LastErrorOr0(BOOL succeeded) { return succeeded ? 0 : static_cast<int>(GetLastError()); }

}  // namespace

int TWin32ReplaceOperations::Replace(const std::string& source, const std::string& target,
                                     const std::string& backup) {
  // The new file takes the replaced file's attributes and access rights, where a move would leave
  // it with the directory's defaults; a volume that cannot merge some of them is no reason to keep
  // the old content.
  return LastErrorOr0(ReplaceFileW(WidenPath(target).c_str(), WidenPath(source).c_str(),
                                   WidenPath(backup).c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS,
                                   nullptr, nullptr));
}

int TWin32ReplaceOperations::Move(const std::string& from, const std::string& to,
                                  bool replaceExisting) {
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replaceExisting ? MOVEFILE_REPLACE_EXISTING : 0);
  return LastErrorOr0(MoveFileExW(WidenPath(from).c_str(), WidenPath(to).c_str(), flags));
}

bool TWin32ReplaceOperations::Exists(const std::string& path) {
  return GetFileAttributesW(WidenPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void TWin32ReplaceOperations::Remove(const std::string& path) {
  DeleteFileW(WidenPath(path).c_str());
}

void TWin32ReplaceOperations::Pause(std::chrono::milliseconds duration) {
  Sleep(static_cast<DWORD>(duration.count()));
}

bool TWin32ReplaceOperations::SameContent(const std::string& first, const std::string& second) {
  return SameFileContent(first, second);
}

}  // namespace velmora::win32
