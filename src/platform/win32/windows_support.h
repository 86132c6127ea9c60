#pragma once
// Win32 backend: the one header that includes windows.h. Its settings, a handle owner, and the
// conversions between the working (ANSI) code page and UTF-16 made at each Windows call.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// Windows 10: the UTF-8 active code page of the manifest needs 1903 or later; nothing below needs
// more than Vista.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#endif

#include <windows.h>
// After windows.h, which they build on.
#include <aclapi.h>
#include <winioctl.h>

// The tool has a FormatMessage of its own (exceptions.h); Windows' is only called as
// FormatMessageW.
#undef FormatMessage

#include <climits>
#include <new>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace velmora::win32 {

struct TCloseKernelHandle {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
struct TCloseFindHandle {
  void operator()(HANDLE handle) const { FindClose(handle); }
};

// Owns one handle and closes it when it goes, on every path. Both INVALID_HANDLE_VALUE and null
// count as no handle, since Windows uses either for failure depending on the call.
template <typename Closer>
class TUniqueHandle {
 public:
  TUniqueHandle() = default;
  explicit TUniqueHandle(HANDLE handle) : handle_(handle) {}
  ~TUniqueHandle() {
    if (Valid()) Closer()(handle_);
  }
  TUniqueHandle(const TUniqueHandle&) = delete;
  TUniqueHandle& operator=(const TUniqueHandle&) = delete;
  TUniqueHandle(TUniqueHandle&& other) noexcept : handle_(other.Release()) {}
  TUniqueHandle& operator=(TUniqueHandle&& other) noexcept {
    if (this != &other) {
      if (Valid()) Closer()(handle_);
      handle_ = other.Release();
    }
    return *this;
  }

  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Get() const { return handle_; }
  // Gives up ownership; the caller closes the handle.
  HANDLE Release() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

using TScopedHandle = TUniqueHandle<TCloseKernelHandle>;
using TScopedFindHandle = TUniqueHandle<TCloseFindHandle>;

// The Windows handle behind the platform layer's opaque handle value.
inline HANDLE AsHandle(TNativeHandle handle) { return reinterpret_cast<HANDLE>(handle); }

// A length for the code-page calls, which count in int; nothing the tool handles comes near the
// limit, so a longer text is treated as exhausted memory.
inline int ConversionLength(std::size_t size) {
  if (size > static_cast<std::size_t>(INT_MAX)) throw std::bad_alloc();
  return static_cast<int>(size);
}

// A path of the working code page as the UTF-16 string a wide Windows call takes. The empty path
// gives the empty string.
std::wstring WidenPath(std::string_view path);

// UTF-16 text (a path, a system message) in the working code page. A character that code page
// lacks becomes its default character ('?'), never a best-fit look-alike letter, so a converted
// path can never name a different, existing file.
std::string NarrowToAnsi(std::wstring_view text);

}  // namespace velmora::win32
