#pragma once
// File streams: a file opened or created on a path, read and written in bytes.
// The open/read/write/seek/close calls live in the backend; the loops built on them are portable.

#include <cstdint>
#include <string>

#include "platform/console.h"

namespace velmora {

using TOpenMode = std::uint16_t;
// Opens an existing file; others may read it, and delete or rename it, not write it, while it is
// open. On Windows, a program that holds the file open so as to exclude reading is waited for,
// about a second in all.
inline constexpr TOpenMode OpenForReading = 0x0020;
// Every mode opens regular files only: a directory, device, FIFO, socket or pipe at the path is
// refused before a byte is read or written (a FIFO does not make the open wait), with this reason
// where the system has none of its own.
inline constexpr const char* kNotRegularFileText = "Not a regular file";
// Creates the file or empties an existing one; nobody else may open it while it is open.
inline constexpr TOpenMode CreateForWriting = 0xFF00;
// Creates a file that must not exist yet, readable by its owner only until it is given its final
// permissions; a link at that name is never followed.
inline constexpr TOpenMode CreateNewForWriting = 0xFF01;

class TStream {
 public:
  virtual ~TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  // Size in bytes; the position is the same afterwards.
  virtual std::int64_t StreamSize();
  // Bytes read; 0 at the end of the data and when the read fails.
  virtual std::uint32_t ReadBytes(void* buffer, std::uint32_t count) = 0;
  // Bytes written; 0 when the write fails.
  virtual std::uint32_t WriteBytes(const void* buffer, std::uint32_t count) = 0;
  // origin 0: from the start, 1: from the current position, 2: from the end. New position or -1.
  virtual std::int64_t SeekTo(std::int64_t offset, int origin) = 0;

  // Raise EReadError "Stream read error" / EWriteError "Stream write error" on a short transfer.
  void ReadExact(void* buffer, std::uint32_t count);
  void WriteExact(const void* buffer, std::uint32_t count);

  // Copies `count` bytes from `source` into this stream in blocks of at most 128 KiB; count 0
  // copies the whole source from its start. Returns the bytes copied. Raises EReadError or
  // EWriteError when a block cannot be read or written in full.
  std::int64_t CopyBytesFrom(TStream& source, std::int64_t count);

 protected:
  TStream() = default;
};

class THandleStream : public TStream {
 public:
  std::uint32_t ReadBytes(void* buffer, std::uint32_t count) override;
  std::uint32_t WriteBytes(const void* buffer, std::uint32_t count) override;
  std::int64_t SeekTo(std::int64_t offset, int origin) override;

  // The system's error code of the last ReadBytes/WriteBytes that failed; 0 when none has. Lets a
  // reader tell a failed read from the end of the data.
  int LastErrorCode() const { return lastErrorCode_; }

  // The open handle, for the services that work on an open file; it stays the stream's.
  TNativeHandle Handle() const { return handle_; }

 protected:
  explicit THandleStream(TNativeHandle handle) : handle_(handle) {}
  TNativeHandle handle_;
  int lastErrorCode_ = 0;
};

class TFileStream : public THandleStream {
 public:
  // Raises EFOpenError "Unable to open file \"%s\": %s" or, for a creating mode,
  // EFCreateError "Unable to create file \"%s\": %s" with the system's reason; no handle stays
  // open.
  TFileStream(const std::string& path, TOpenMode mode);
  ~TFileStream() override;  // closes the handle; reports nothing

  const std::string& Path() const { return path_; }

  // Forces the written bytes to stable storage. Returns 0, or the system's error code.
  int FlushToDisk();

 private:
  std::string path_;
};

}  // namespace velmora
