#pragma once
// Start and end of the process around the tool's main body.

#include <cstdint>

namespace velmora {

inline constexpr std::uint32_t kExitCodeUnhandledError = 217;

// Prepares the process and the two standard text outputs, runs `mainBody`, and ends the process:
// exit code 0 when the body completes; when an error escapes it, the report goes to standard error
// and the exit code is 217. Never returns.
[[noreturn]] void RunProgram(void (*mainBody)());

}  // namespace velmora
