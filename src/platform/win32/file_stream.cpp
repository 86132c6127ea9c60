// Win32 backend: Windows API code only. File streams on Windows file handles.
#include "platform/file_stream.h"

#include "platform/exceptions.h"
#include "platform/file_system.h"
#include "platform/win32/replace_operations.h"
#include "platform/win32/windows_support.h"

namespace velmora {
namespace {

HANDLE OpenHandle(const std::string& path, TOpenMode mode) {
  const std::wstring wide = win32::WidenPath(path);
  if (mode == CreateNewForWriting) {
    // The name must be free; a link standing there is not followed but makes the call fail. The
    // file is to take another's owner and DACL before its content (CopyAccessRights): the rights
    // to set them are asked for too, the owner's only where the run has it.
    constexpr DWORD kData = GENERIC_READ | GENERIC_WRITE;
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (const DWORD access : {kData | WRITE_DAC | WRITE_OWNER, kData | WRITE_DAC, kData}) {
      handle = CreateFileW(wide.c_str(), access, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
      if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_ACCESS_DENIED) break;
    }
    return handle;
  }
  if ((mode & 0xFF00) != 0) {
    return CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  // Others may read the file meanwhile, and delete or rename it, which the open handle outlives;
  // not write it. A program holding it for a moment in a way that excludes reading is waited for.
  HANDLE handle = INVALID_HANDLE_VALUE;
  win32::TWin32ReplaceOperations operations;
  const int code = RetryWhileHeld(operations, [&] {
    handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle != INVALID_HANDLE_VALUE ? 0 : static_cast<int>(GetLastError());
  });
  // The pauses may have changed the last error; the caller reads it.
  if (handle == INVALID_HANDLE_VALUE) SetLastError(static_cast<DWORD>(code));
  return handle;
}

[[noreturn]] void RaiseOpenFailure(const std::string& path, TOpenMode mode, const std::string& text,
                                   DWORD code = 0) {
  if ((mode & 0xFF00) != 0) {
    throw EFCreateError(FormatMessage("Unable to create file \"%s\": %s", path, text),
                        static_cast<int>(code));
  }
  throw EFOpenError(FormatMessage("Unable to open file \"%s\": %s", path, text));
}

}  // namespace

TFileStream::TFileStream(const std::string& path, TOpenMode mode)
    : THandleStream(reinterpret_cast<TNativeHandle>(INVALID_HANDLE_VALUE)), path_(path) {
  win32::TScopedHandle handle(OpenHandle(path, mode));
  if (!handle.Valid()) {
    // Read first: building the message makes further calls that may change the last error.
    const DWORD code = GetLastError();
    RaiseOpenFailure(path, mode, SystemErrorText(static_cast<int>(code)), code);
  }
  // A device (NUL, CON, COM1) or a pipe opens like a file; only files on a disk are taken.
  if (GetFileType(handle.Get()) != FILE_TYPE_DISK)
    RaiseOpenFailure(path, mode, kNotRegularFileText);
  handle_ = reinterpret_cast<TNativeHandle>(handle.Release());
}

TFileStream::~TFileStream() {
  if (win32::AsHandle(handle_) != INVALID_HANDLE_VALUE) CloseHandle(win32::AsHandle(handle_));
}

int TFileStream::FlushToDisk() {
  return FlushFileBuffers(win32::AsHandle(handle_)) ? 0 : static_cast<int>(GetLastError());
}

std::uint32_t THandleStream::ReadBytes(void* buffer, std::uint32_t count) {
  DWORD read = 0;
  if (!ReadFile(win32::AsHandle(handle_), buffer, count, &read, nullptr)) {
    lastErrorCode_ = static_cast<int>(GetLastError());
    return 0;
  }
  return read;
}

std::uint32_t THandleStream::WriteBytes(const void* buffer, std::uint32_t count) {
  DWORD written = 0;
  if (!WriteFile(win32::AsHandle(handle_), buffer, count, &written, nullptr)) {
    lastErrorCode_ = static_cast<int>(GetLastError());
    return 0;
  }
  return written;
}

std::int64_t THandleStream::SeekTo(std::int64_t offset, int origin) {
  const DWORD method = origin == 0 ? FILE_BEGIN : origin == 1 ? FILE_CURRENT : FILE_END;
  LONG high = static_cast<LONG>(offset >> 32);
  // 0xFFFFFFFF is also a valid low part; only the last error tells a failure apart.
  SetLastError(NO_ERROR);
  const DWORD low = SetFilePointer(win32::AsHandle(handle_), static_cast<LONG>(offset & 0xFFFFFFFF),
                                   &high, method);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return -1;
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<DWORD>(high)) << 32) |
                                   low);
}

}  // namespace velmora
