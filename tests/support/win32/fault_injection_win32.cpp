// Windows backend of the fault-injection helpers: Windows API code only. Under wine, links cannot
// be made, read-only attributes do not stop root, and there is no small disk, other user, device
// node, access list or system-call tracer, so those helpers report that they cannot help; sharing
// violations work.
#include <utility>

#include "../fault_injection.h"
#include "platform/win32/windows_support.h"

namespace velmora::test {

bool MakeSymbolicLink(const std::string&, const std::string&) { return false; }

bool SetImmutable(const std::string&, bool) { return false; }

bool MakeReadOnly(const std::string& path) {
  return SetFileAttributesW(win32::WidenPath(path).c_str(), FILE_ATTRIBUTE_READONLY) != 0;
}

bool MakeSpecialFile(const std::string&, TSpecialFile) { return false; }

bool AddAccessListEntry(const std::string&, const std::string&) { return false; }

std::string AccessListOf(const std::string&) { return {}; }

TSmallDisk::TSmallDisk(const std::string& directory, unsigned long) : directory_(directory) {}

TSmallDisk::~TSmallDisk() = default;

TFileHold::TFileHold(const std::string& path, THoldSharing sharing) {
  const DWORD share = sharing == THoldSharing::Everything
                          ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                      : sharing == THoldSharing::ReadingOnly ? FILE_SHARE_READ
                                                             : 0;
  // Reading only where others may write: a holder that writes excludes every reader that does not
  // share writing, which no well-behaved program asks of others.
  const DWORD access =
      sharing == THoldSharing::Nothing ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  const HANDLE file = CreateFileW(win32::WidenPath(path).c_str(), access, share, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) handle_ = file;
}

void TFileHold::Release() {
  if (handle_ != nullptr) CloseHandle(std::exchange(handle_, nullptr));
}

TFaultRun RunWithOutputClosed(const std::string&, const std::string&) { return {}; }

TFaultRun RunWithReaderGoneAfter(const std::string&, const std::string&, std::size_t) { return {}; }

TFaultRun RunUnprivileged(const std::string&, const std::string&, const std::string&) { return {}; }

TFaultRun RunAsOrdinaryUser(const std::string& program, const std::string& workingDir) {
  return {true, RunProcess(program, {}, workingDir)};
}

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
