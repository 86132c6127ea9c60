// POSIX backend: generic POSIX code only (Linux and macOS); no Windows names here.
#include "platform/file_stream.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/exceptions.h"
#include "platform/file_system.h"

namespace velmora {
namespace {

// What OpenDescriptor gives for an entry that is not a regular file.
constexpr int kNotRegularFile = INT_MIN;

// A descriptor, or -errno, or kNotRegularFile.
int OpenDescriptor(const std::string& path, TOpenMode mode) {
  // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer (and is refused below); on a
  // regular file it changes nothing.
  constexpr int kCommon = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd;
  do {
    if (mode == CreateNewForWriting) {
      fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | kCommon, 0600);
    } else if ((mode & 0xFF00) != 0) {
      fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | kCommon, 0666);
    } else {
      fd = open(path.c_str(), O_RDONLY | kCommon);
    }
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -errno;
  struct stat info;
  if (fstat(fd, &info) != 0) {
    const int error = errno;
    close(fd);
    return -error;
  }
  if (!S_ISREG(info.st_mode)) {
    close(fd);
    // Windows refuses to open a directory as a file; so do we.
    return S_ISDIR(info.st_mode) ? -EISDIR : kNotRegularFile;
  }
  return fd;
}

}  // namespace

TFileStream::TFileStream(const std::string& path, TOpenMode mode) : THandleStream(-1), path_(path) {
  const int fd = OpenDescriptor(path, mode);
  if (fd < 0) {
    const std::string text = fd == kNotRegularFile ? kNotRegularFileText : SystemErrorText(-fd);
    if ((mode & 0xFF00) != 0) {
      throw EFCreateError(FormatMessage("Unable to create file \"%s\": %s", path, text),
                          fd == kNotRegularFile ? 0 : -fd);
    }
    throw EFOpenError(FormatMessage("Unable to open file \"%s\": %s", path, text));
  }
  handle_ = fd;
}

TFileStream::~TFileStream() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

int TFileStream::FlushToDisk() { return fsync(static_cast<int>(handle_)) == 0 ? 0 : errno; }

std::uint32_t THandleStream::ReadBytes(void* buffer, std::uint32_t count) {
  for (;;) {
    const ssize_t n = read(static_cast<int>(handle_), buffer, count);
    if (n >= 0) return static_cast<std::uint32_t>(n);
    if (errno != EINTR) {
      lastErrorCode_ = errno;
      return 0;
    }
  }
}

std::uint32_t THandleStream::WriteBytes(const void* buffer, std::uint32_t count) {
  for (;;) {
    const ssize_t n = write(static_cast<int>(handle_), buffer, count);
    if (n >= 0) return static_cast<std::uint32_t>(n);
    if (errno != EINTR) {
      lastErrorCode_ = errno;
      return 0;
    }
  }
}

std::int64_t THandleStream::SeekTo(std::int64_t offset, int origin) {
  const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
  const off_t position = lseek(static_cast<int>(handle_), static_cast<off_t>(offset), whence);
  return position < 0 ? -1 : static_cast<std::int64_t>(position);
}

}  // namespace velmora
