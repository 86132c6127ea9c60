#pragma once
// Process-level services: start-up preparation, the executable's path, stack capture, exit.
// Declared here, defined once per backend (win32/ or posix/).

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora {

// Called once before anything is written: on POSIX a reader that has gone away must turn into a
// failed write (SIGPIPE ignored), not a death by signal; on Windows nothing is needed.
void PrepareProcess();

// The running executable's full path, whole (never cut), in the working code page. On Windows a
// character the ANSI code page lacks becomes '?', never a look-alike letter, so the path cannot
// name a different existing directory. Raises EInOutError (kExecutablePathError with the system's
// reason) when the system cannot give it whole, for example a path longer than it reports: a
// guessed or empty directory would send the run to the current directory.
std::string QueryExecutablePath();
inline constexpr const char* kExecutablePathError = "Cannot read the executable's path: %s";

// Records up to `max` code addresses: [0] is the caller of the function that calls this one
// (the raise point of an exception constructor's caller chain), then the callers above it.
std::size_t CaptureCallerAddresses(std::uintptr_t* out, std::size_t max);

// Ends the process with `code`, without running further clean-up.
[[noreturn]] void ExitProcessWith(std::uint32_t code);

}  // namespace velmora
