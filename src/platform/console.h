#pragma once
// Console and standard-handle services. Declared here, defined once per backend.

#include <cstdint>

namespace velmora {

// An operating-system handle, opaque outside the backend (a HANDLE on Windows, a descriptor on
// POSIX).
using TNativeHandle = std::intptr_t;

enum class TStandardStream { Input, Output, Error };

TNativeHandle StandardHandle(TStandardStream which);

// Hands `count` bytes to the handle; returns the number the system reports written, 0 on failure.
std::uint32_t WriteToHandle(TNativeHandle handle, const void* data, std::uint32_t count);

// True only when the handle is an interactive console (GetConsoleMode succeeds; isatty on POSIX).
bool IsConsoleHandle(TNativeHandle handle);

// The console's output code page; 0 when the process has no console. 65001 on POSIX.
std::uint32_t ConsoleOutputCodePage();

}  // namespace velmora
