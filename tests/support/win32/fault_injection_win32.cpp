// Windows backend of the fault-injection helpers: Windows API code only. Under wine, links cannot
// be made, read-only attributes do not stop root, and there is no small disk, other user, device
// node, access list or system-call tracer, so those helpers report that they cannot help; sharing
// violations work.
#include "../fault_injection.h"
#include "platform/win32/windows_support.h"

namespace velmora::test {

bool MakeSymbolicLink(const std::string&, const std::string&) { return false; }

bool SetImmutable(const std::string&, bool) { return false; }

bool MakeSpecialFile(const std::string&, TSpecialFile) { return false; }

bool AddAccessListEntry(const std::string&, const std::string&) { return false; }

std::string AccessListOf(const std::string&) { return {}; }

TSmallDisk::TSmallDisk(const std::string& directory, unsigned long) : directory_(directory) {}

TSmallDisk::~TSmallDisk() = default;

TExclusiveHold::TExclusiveHold(const std::string& path) {
  // No sharing at all: another program can neither open the file nor replace it meanwhile.
  const HANDLE file = CreateFileW(win32::WidenPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) handle_ = file;
}

TExclusiveHold::~TExclusiveHold() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

TFaultRun RunWithOutputClosed(const std::string&, const std::string&) { return {}; }

TFaultRun RunWithReaderGoneAfter(const std::string&, const std::string&, std::size_t) { return {}; }

TFaultRun RunUnprivileged(const std::string&, const std::string&, const std::string&) { return {}; }

std::vector<std::string> TraceSystemCalls(const std::string&, const std::string&,
                                          const std::string&) {
  return {};
}

TFaultRun RunWithSystemCallFailing(const std::string&, const std::string&, const std::string&,
                                   std::size_t, const std::string&) {
  return {};
}

TKillRun RunAndKill(const std::string&, const std::string&, std::chrono::microseconds) {
  return {};
}

}  // namespace velmora::test
