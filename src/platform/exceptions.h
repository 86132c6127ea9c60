#pragma once
// The error family of the tool. Every failure that travels as an exception is one of these;
// handlers catch `Exception` (and std::bad_alloc, which the report treats alike).

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora {

// Root of the family. Never thrown directly. Records where it was raised, so the report on an
// unhandled error can show the raise address and the callers above it.
class Exception {
 public:
  static constexpr std::size_t kMaxCallers = 16;

  virtual ~Exception() = default;
  const std::string& Message() const { return message_; }
  virtual const char* ClassName() const { return "Exception"; }

  // Code address at which the error was raised, and the return addresses above it, innermost first.
  std::uintptr_t RaiseAddress() const { return raiseAddress_; }
  std::size_t CallerCount() const { return callerCount_; }
  std::uintptr_t Caller(std::size_t i) const { return callers_[i]; }

 protected:
  explicit Exception(std::string message);
  // For an error that is always caught where it is expected and reported by its message alone: it
  // records no raise address or callers, which would cost it a walk of the stack on every raise.
  struct TUnrecorded {};
  Exception(std::string message, TUnrecorded) : message_(std::move(message)) {}

 private:
  std::string message_;
  std::uintptr_t raiseAddress_ = 0;
  std::uintptr_t callers_[kMaxCallers] = {};
  std::size_t callerCount_ = 0;
};

class EInOutError : public Exception {
 public:
  EInOutError(std::string message, std::int32_t ioErrorCode)
      : Exception(std::move(message)), ioErrorCode_(ioErrorCode) {}
  const char* ClassName() const override { return "EInOutError"; }
  std::int32_t IoErrorCode() const { return ioErrorCode_; }

 private:
  std::int32_t ioErrorCode_;
};

class EStreamError : public Exception {
 public:
  const char* ClassName() const override { return "EStreamError"; }

 protected:
  using Exception::Exception;
};

class EFCreateError : public EStreamError {
 public:
  // `systemCode`: the system's error code behind the failure, 0 where there is none.
  explicit EFCreateError(std::string message, int systemCode = 0)
      : EStreamError(std::move(message)), systemCode_(systemCode) {}
  const char* ClassName() const override { return "EFCreateError"; }
  int SystemCode() const { return systemCode_; }

 private:
  int systemCode_;
};

class EFOpenError : public EStreamError {
 public:
  explicit EFOpenError(std::string message) : EStreamError(std::move(message)) {}
  const char* ClassName() const override { return "EFOpenError"; }
};

class EFilerError : public EStreamError {
 public:
  const char* ClassName() const override { return "EFilerError"; }

 protected:
  using EStreamError::EStreamError;
};

class EReadError : public EFilerError {
 public:
  explicit EReadError(std::string message) : EFilerError(std::move(message)) {}
  const char* ClassName() const override { return "EReadError"; }
};

class EWriteError : public EFilerError {
 public:
  explicit EWriteError(std::string message) : EFilerError(std::move(message)) {}
  const char* ClassName() const override { return "EWriteError"; }
};

// A check refused the text a save was about to put in place; the file is unchanged. The patch step
// expects it and reports its message.
class ESaveRefused : public Exception {
 public:
  explicit ESaveRefused(std::string message) : Exception(std::move(message), TUnrecorded{}) {}
  const char* ClassName() const override { return "ESaveRefused"; }
};

// A file the tool replaces is missing, because the replace stopped half-way and neither its old
// nor its new content could be given its name back; `Holder()` is the file that keeps the content,
// which no run deletes. The message says so and what to do: rename that file, or, where it is the
// replaced file (ReplacedSiblingPath), run the tool again, which puts it back.
class EFileMissing : public Exception {
 public:
  // `path`: the missing file; `holder`: the file that holds its content.
  EFileMissing(const std::string& path, const std::string& holder);
  const char* ClassName() const override { return "EFileMissing"; }
  const std::string& Holder() const { return holder_; }

 private:
  std::string holder_;
};

// A run that stopped half-way left a copy beside the file that the tool cannot tell to be a spare
// one: it may hold the only copy of a content, so the run changes nothing. The message names it.
class ELeftoverCopy : public Exception {
 public:
  // `path`: the file the tool works on; `copy`: the file beside it.
  ELeftoverCopy(const std::string& path, const std::string& copy);
  const char* ClassName() const override { return "ELeftoverCopy"; }
};

// The message and class name the report and the patch step's error line use for exhausted memory.
inline constexpr const char* kOutOfMemoryClassName = "EOutOfMemory";
inline constexpr const char* kOutOfMemoryMessage = "Out of memory";

// Fills a "...%s...%s..." template: each %s in turn takes the next argument, bytes as they are.
std::string FormatMessage(const char* format, const std::string& first,
                          const std::string& second = {});

}  // namespace velmora
