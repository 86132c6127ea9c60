// Win32 backend: Windows API code only. The standard handles and the console.
#include "platform/console.h"

#include "platform/win32/windows_support.h"

namespace velmora {

TNativeHandle StandardHandle(TStandardStream which) {
  DWORD id = STD_OUTPUT_HANDLE;
  switch (which) {
    case TStandardStream::Input:
      id = STD_INPUT_HANDLE;
      break;
    case TStandardStream::Output:
      id = STD_OUTPUT_HANDLE;
      break;
    case TStandardStream::Error:
      id = STD_ERROR_HANDLE;
      break;
  }
  return reinterpret_cast<TNativeHandle>(GetStdHandle(id));
}

std::uint32_t WriteToHandle(TNativeHandle handle, const void* data, std::uint32_t count) {
  DWORD written = 0;
  // A failure counts as nothing written, which TTextOutput::Flush sees as a short count.
  if (!WriteFile(win32::AsHandle(handle), data, count, &written, nullptr)) return 0;
  return written;
}

bool IsConsoleHandle(TNativeHandle handle) {
  DWORD mode = 0;
  // The call succeeds only for console handles, so output redirected to a file or pipe gives
  // false; the mode itself is not used.
  return GetConsoleMode(win32::AsHandle(handle), &mode) != 0;
}

// Asked anew each time, since the console's code page can change during a run.
std::uint32_t ConsoleOutputCodePage() { return GetConsoleOutputCP(); }

}  // namespace velmora
