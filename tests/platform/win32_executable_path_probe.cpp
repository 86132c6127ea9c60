// Helper of win32_executable_test: writes its own path as the tool reads it. Built without the
// UTF-8 manifest, so it runs in the system's legacy ANSI code page.
#include <string>

#include "platform/console.h"
#include "platform/process.h"

int main() {
  const std::string path = velmora::QueryExecutablePath();
  const auto size = static_cast<std::uint32_t>(path.size());
  const velmora::TNativeHandle out = velmora::StandardHandle(velmora::TStandardStream::Output);
  return velmora::WriteToHandle(out, path.data(), size) == size ? 0 : 1;
}
