// POSIX backend: generic POSIX code only (Linux and macOS); no Windows names here.
#include "platform/process.h"

#include <errno.h>
#include <execinfo.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "platform/file_system.h"
#include "platform/path_rules.h"

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

namespace velmora {
namespace {

[[noreturn]] void RaiseExecutablePathError(int code) {
  throw EInOutError(FormatMessage(kExecutablePathError, SystemErrorText(code)), code);
}

}  // namespace

TPathStyle NativePathStyle() { return TPathStyle::Posix; }

void PrepareProcess() {
  // A reader that has gone away must be a failed write, not a death by signal.
  signal(SIGPIPE, SIG_IGN);
}

std::string QueryExecutablePath() {
#ifdef __APPLE__
  std::uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::vector<char> raw(size + 1, '\0');
  if (_NSGetExecutablePath(raw.data(), &size) != 0) RaiseExecutablePathError(ENAMETOOLONG);
  char* canonical = realpath(raw.data(), nullptr);
  if (canonical == nullptr) return std::string(raw.data());
  std::string path(canonical);
  free(canonical);
  return path;
#else
  // The link's length is not known in advance; grow until the whole path fits.
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // A path longer than the system reports (ENAMETOOLONG), or no /proc.
    if (n < 0) RaiseExecutablePathError(errno);
    if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
#endif
}

std::size_t CaptureCallerAddresses(std::uintptr_t* out, std::size_t max) {
  // Skip this function and its caller (the exception's constructor).
  constexpr int kSkipped = 2;
  void* frames[64];
  const int wanted = static_cast<int>(max) + kSkipped;
  const int count = backtrace(frames, wanted < 64 ? wanted : 64);
  std::size_t n = 0;
  for (int i = kSkipped; i < count && n < max; ++i) {
    out[n++] = reinterpret_cast<std::uintptr_t>(frames[i]);
  }
  return n;
}

void ExitProcessWith(std::uint32_t code) {
  // exit() rather than _exit(), so the run-time's own finalisation (and leak checks) still run.
  std::exit(static_cast<int>(code));
}

}  // namespace velmora
