// POSIX backend: generic POSIX code only (Linux and macOS); no Windows names here.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#ifdef __linux__
#include <sys/syscall.h>
#endif

#include "platform/file_system.h"
#include "platform/path_rules.h"

namespace velmora {
namespace {

// The target a symbolic link names, joined to the link's directory when it is relative.
bool ReadLinkTarget(const std::string& link, std::string& target) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = readlink(link.c_str(), buffer.data(), buffer.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < buffer.size()) {
      target.assign(buffer.data(), n);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  if (!target.empty() && target[0] != '/') {
    target = PathDirectoryPart(link, TPathStyle::Posix) + target;
  }
  return true;
}

// One existence query for both kinds of entry; one level of link is followed.
bool IsExistingEntry(const std::string& path, bool followLinks, bool wantDirectory) {
  struct stat info;
  if (path.empty() || lstat(path.c_str(), &info) != 0) return false;
  if (S_ISLNK(info.st_mode) && followLinks) {
    std::string target;
    if (!ReadLinkTarget(path, target)) return false;
    return IsExistingEntry(target, false, wantDirectory);
  }
  return S_ISDIR(info.st_mode) == wantDirectory;
}

// Makes a rename in the directory of `path` durable, as far as the file system can. Called once
// the rename is done, when the new name already holds the complete file: a directory that cannot
// be synced (some file systems cannot; a failing disk) changes nothing of that, so its error is
// not the caller's failure.
void SyncDirectoryOf(const std::string& path) {
  const std::string dir = PathDirectoryPart(path, TPathStyle::Posix);
  const int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

bool IsExistingFile(const std::string& path, bool followLinks) {
  return IsExistingEntry(path, followLinks, false);
}

bool IsExistingDirectory(const std::string& path, bool followLinks) {
  return IsExistingEntry(path, followLinks, true);
}

bool IsExistingRegularFile(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool MakeDirectory(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

std::string ResolveWriteTarget(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string target(resolved);
  free(resolved);
  return target;
}

int RenameNoReplace(const std::string& source, const std::string& destination) {
#ifdef __linux__
  // renameat2 refuses an existing destination in one step, and works where hard links do not.
  constexpr unsigned kRenameNoReplace = 1;
  if (syscall(SYS_renameat2, AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(),
              kRenameNoReplace) == 0) {
    SyncDirectoryOf(destination);
    return 0;
  }
  if (errno != ENOSYS && errno != EINVAL) return errno;
#endif
  // A hard link never replaces an existing entry and never follows a link at that name.
  if (link(source.c_str(), destination.c_str()) != 0) return errno;
  unlink(source.c_str());
  SyncDirectoryOf(destination);
  return 0;
}

int ReplaceFileDurably(const std::string& source, const std::string& target) {
  if (rename(source.c_str(), target.c_str()) != 0) return errno;
  SyncDirectoryOf(target);
  return 0;
}

int ProbeWritable(const std::string& path) {
  // Only a regular file is ever written: a device or a FIFO at the name is not even opened.
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    return EINVAL;
  }
  // O_NONBLOCK keeps a FIFO put there meanwhile from blocking the probe.
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 0 : errno;
  close(fd);
  return 0;
}

bool IsReadOnlyFile(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  // The rights of the user the run is made by; a read-only file system is the volume's state,
  // not the file's.
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 &&
         (errno == EACCES || errno == EPERM);
}

bool MeansNoPermission(int code) { return code == EACCES || code == EPERM || code == EROFS; }

std::string SystemErrorText(int code) { return strerror(code); }

}  // namespace velmora
