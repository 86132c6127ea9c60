#include "platform/exceptions.h"

#include "platform/process.h"

namespace velmora {

Exception::Exception(std::string message) : message_(std::move(message)) {
  // One extra slot: the first captured address is the raise point itself.
  std::uintptr_t frames[kMaxCallers + 1];
  std::size_t count = CaptureCallerAddresses(frames, kMaxCallers + 1);
  if (count > 0) {
    raiseAddress_ = frames[0];
    for (std::size_t i = 1; i < count; ++i) callers_[callerCount_++] = frames[i];
  }
}

std::string FormatMessage(const char* format, const std::string& first, const std::string& second) {
  std::string out;
  int used = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      out += used++ == 0 ? first : second;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace velmora
