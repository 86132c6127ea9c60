// POSIX backend: generic POSIX code only (Linux and macOS); no Windows names here.
#include "platform/console.h"

#include <errno.h>
#include <unistd.h>

#include "platform/code_page.h"

namespace velmora {

TNativeHandle StandardHandle(TStandardStream which) {
  switch (which) {
    case TStandardStream::Input:
      return STDIN_FILENO;
    case TStandardStream::Output:
      return STDOUT_FILENO;
    case TStandardStream::Error:
      return STDERR_FILENO;
  }
  return -1;
}

std::uint32_t WriteToHandle(TNativeHandle handle, const void* data, std::uint32_t count) {
  for (;;) {
    const ssize_t n = write(static_cast<int>(handle), data, count);
    if (n >= 0) return static_cast<std::uint32_t>(n);
    if (errno != EINTR) return 0;
  }
}

bool IsConsoleHandle(TNativeHandle handle) { return isatty(static_cast<int>(handle)) == 1; }

// Terminals on these systems take UTF-8, the same as the working code page.
std::uint32_t ConsoleOutputCodePage() { return kCodePageUtf8; }

}  // namespace velmora
