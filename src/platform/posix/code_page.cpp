// POSIX backend: generic POSIX code only (Linux and macOS); no Windows names here.
// The working code page is UTF-8; UTF-8 is the only multi-byte code page these systems need.
#include "platform/code_page.h"

#include "platform/utf_codec.h"

namespace velmora {

std::uint32_t AnsiCodePage() { return kCodePageUtf8; }

std::u16string DecodeToUtf16(std::string_view bytes, std::uint32_t codePage, bool* lossless) {
  if (codePage == kCodePageUtf16Le || codePage == kCodePageUtf16Be) {
    return Utf16FromBytes(bytes, codePage == kCodePageUtf16Be);
  }
  return Utf8ToUtf16(bytes, lossless);
}

std::string EncodeFromUtf16(std::u16string_view text, std::uint32_t codePage, bool* lossless) {
  if (codePage == kCodePageUtf16Le || codePage == kCodePageUtf16Be) {
    return Utf16ToBytes(text, codePage == kCodePageUtf16Be);
  }
  return Utf16ToUtf8(text, lossless);
}

std::string ConvertForConsole(std::string_view ansiText, std::uint32_t targetCodePage) {
  if (targetCodePage == kCodePageUtf8) return std::string(ansiText);
  return EncodeFromUtf16(DecodeToUtf16(ansiText, kCodePageUtf8), targetCodePage);
}

}  // namespace velmora
