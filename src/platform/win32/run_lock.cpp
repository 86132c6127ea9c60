// Win32 backend: Windows API code only. The run lock is a file beside the locked one, opened
// without sharing and deleted when its handle closes.
#include "platform/run_lock.h"

#include "platform/win32/windows_support.h"

namespace velmora {

TRunLock::TAttempt TRunLock::TryTake(const std::string& path) {
  const std::wstring lockPath = win32::WidenPath(path + ".velmora-lock");
  // No sharing: a second run cannot open it while a run holds it. The system closes the handle
  // when the process ends, however it ends, and deletes the file then; one left by a machine that
  // went down is opened (and deleted) by the next run like a new one.
  const HANDLE file = CreateFileW(
      lockPath.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    handle_ = reinterpret_cast<TNativeHandle>(file);
    return TAttempt::Taken;
  }
  switch (GetLastError()) {
    case ERROR_SHARING_VIOLATION:
      return TAttempt::Busy;
    case ERROR_ACCESS_DENIED: {
      // Also what a file waiting for its deletion answers, just after a run let go of it; a
      // directory in which no file may be made has none of that name. A folder of that name
      // would answer so for ever.
      const DWORD attributes = GetFileAttributesW(lockPath.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) return TAttempt::Unavailable;
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return TAttempt::Busy;
      obstruction_ = path + ".velmora-lock";
      return TAttempt::Obstructed;
    }
    default:
      return TAttempt::Unavailable;
  }
}

std::string TRunLock::PlaceOf(const std::string& path) { return path; }

TRunLock::~TRunLock() {
  if (win32::AsHandle(handle_) != INVALID_HANDLE_VALUE) CloseHandle(win32::AsHandle(handle_));
}

}  // namespace velmora
