// Win32 backend: Windows API code only. Start-up, the executable's path, stack capture, exit.
#include "platform/process.h"

#include <string>

#include "platform/exceptions.h"
#include "platform/file_system.h"
#include "platform/path_rules.h"
#include "platform/win32/windows_support.h"

namespace velmora {
namespace {

[[noreturn]] void RaiseExecutablePathError(int code) {
  throw EInOutError(FormatMessage(kExecutablePathError, SystemErrorText(code)), code);
}

}  // namespace

TPathStyle NativePathStyle() { return TPathStyle::Windows; }

void PrepareProcess() {
  // A query on an empty removable drive must answer false, not wait for a "insert a disk" box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

std::string QueryExecutablePath() {
  // The call cuts a path that does not fit; grow the buffer until the whole path fits, up to the
  // longest path Windows can hold.
  constexpr DWORD kLongestPath = 32768;
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
    if (length == 0) RaiseExecutablePathError(static_cast<int>(GetLastError()));
    if (length < size) {
      buffer.resize(length);
      return win32::NarrowToAnsi(buffer);
    }
    if (size >= kLongestPath) RaiseExecutablePathError(ERROR_FILENAME_EXCED_RANGE);
    buffer.resize(size * 2);
  }
}

std::size_t CaptureCallerAddresses(std::uintptr_t* out, std::size_t max) {
  // Skip this function and its caller (the exception's constructor).
  constexpr DWORD kSkipped = 2;
  void* frames[62];
  const DWORD wanted = static_cast<DWORD>(max < 62 ? max : 62);
  const WORD count = RtlCaptureStackBackTrace(kSkipped, wanted, frames, nullptr);
  std::size_t n = 0;
  // A null address means the walk ran past the thread's first frame; what follows is not a caller.
  while (n < count && frames[n] != nullptr) {
    out[n] = reinterpret_cast<std::uintptr_t>(frames[n]);
    ++n;
  }
  return n;
}

void ExitProcessWith(std::uint32_t code) { ExitProcess(code); }

}  // namespace velmora
