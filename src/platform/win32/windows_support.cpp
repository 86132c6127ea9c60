// Win32 backend: Windows API code only; the code-page steps at the Windows calls.
#include "platform/win32/windows_support.h"

#include "platform/code_page.h"

namespace velmora::win32 {

std::wstring WidenPath(std::string_view path) {
  if (path.empty()) return {};
  const int length = ConversionLength(path.size());
  const int units = MultiByteToWideChar(CP_ACP, 0, path.data(), length, nullptr, 0);
  if (units <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.data(), length, wide.data(), units);
  return wide;
}

std::string NarrowToAnsi(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = ConversionLength(text.size());
  // Best-fit mapping would turn a missing character into a look-alike letter (an omega into O);
  // the flag is not allowed, and not needed, when the working code page is UTF-8.
  const DWORD flags = AnsiCodePage() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int bytes =
      WideCharToMultiByte(CP_ACP, flags, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string narrow(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, flags, text.data(), length, narrow.data(), bytes, nullptr, nullptr);
  return narrow;
}

}  // namespace velmora::win32
