// POSIX backend: generic POSIX code only (Linux and macOS). The run lock is an advisory lock on
// the directory that holds the file.
#include "platform/run_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/path_rules.h"

namespace velmora {

TRunLock::TAttempt TRunLock::TryTake(const std::string& path) {
  // The directory, not the file: the file is replaced by a new one at every save, and a lock on
  // the old one would hold nobody off who opens the new one.
  const std::string directory = PathDirectoryPart(path, TPathStyle::Posix);
  const int fd =
      open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return TAttempt::Unavailable;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    handle_ = fd;
    return TAttempt::Taken;
  }
  const int error = errno;
  close(fd);
  return error == EWOULDBLOCK || error == EINTR ? TAttempt::Busy : TAttempt::Unavailable;
}

std::string TRunLock::PlaceOf(const std::string& path) {
  const std::string directory = PathDirectoryPart(path, TPathStyle::Posix);
  char* resolved = realpath(directory.empty() ? "." : directory.c_str(), nullptr);
  if (resolved == nullptr) return directory;
  std::string place(resolved);
  free(resolved);
  return place;
}

TRunLock::~TRunLock() {
  if (handle_ >= 0) close(static_cast<int>(handle_));  // closing drops the lock
}

}  // namespace velmora
