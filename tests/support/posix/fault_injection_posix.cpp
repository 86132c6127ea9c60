// POSIX backend of the fault-injection helpers: generic POSIX code, Linux tools where named.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "../fault_injection.h"

namespace velmora::test {
namespace {

bool RunQuietly(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Quoted(const std::string& path) {
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

bool MakeSymbolicLink(const std::string& target, const std::string& linkPath) {
  return symlink(target.c_str(), linkPath.c_str()) == 0;
}

bool SetImmutable(const std::string& path, bool immutable) {
  return RunQuietly(std::string("chattr ") + (immutable ? "+i " : "-i ") + Quoted(path));
}

SmallDisk::SmallDisk(const std::string& directory, unsigned long bytes) : directory_(directory) {
  if (geteuid() != 0) return;
  mounted_ = RunQuietly("mount -t tmpfs -o size=" + std::to_string(bytes) + ",mode=1777 tmpfs " +
                        Quoted(directory));
}

SmallDisk::~SmallDisk() {
  if (mounted_) RunQuietly("umount " + Quoted(directory_));
}

}  // namespace velmora::test
