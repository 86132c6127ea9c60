// Win32 backend: Windows API code only. Code-page conversion through the system's tables.
#include "platform/code_page.h"

#include "platform/utf_codec.h"
#include "platform/win32/windows_support.h"

namespace velmora {
namespace {

// Code pages that refuse MB_PRECOMPOSED and the best-fit flags (stateful ones, UTF-7, UTF-8, the
// symbol page).
bool TakesNoFlags(std::uint32_t codePage) {
  switch (codePage) {
    case 42:
    case 50220:
    case 50221:
    case 50222:
    case 50225:
    case 50227:
    case 50229:
    case 65000:
    case 65001:
      return true;
    default:
      return codePage >= 57002 && codePage <= 57011;
  }
}

void MarkLossy(bool* lossless) {
  if (lossless != nullptr) *lossless = false;
}

std::u16string MultiByteToUtf16(std::string_view bytes, std::uint32_t codePage, DWORD flags) {
  const int length = win32::ConversionLength(bytes.size());
  const int units = MultiByteToWideChar(codePage, flags, bytes.data(), length, nullptr, 0);
  if (units <= 0) return {};
  std::u16string text(static_cast<std::size_t>(units), u'\0');
  MultiByteToWideChar(codePage, flags, bytes.data(), length,
                      reinterpret_cast<wchar_t*>(text.data()), units);
  return text;
}

// Returns false when the call failed; `out` is then empty.
bool Utf16ToMultiByte(std::u16string_view text, std::uint32_t codePage, DWORD flags,
                      BOOL* usedDefault, std::string& out) {
  const int length = win32::ConversionLength(text.size());
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int bytes =
      WideCharToMultiByte(codePage, flags, wide, length, nullptr, 0, nullptr, usedDefault);
  out.clear();
  if (bytes <= 0) return false;
  out.resize(static_cast<std::size_t>(bytes));
  WideCharToMultiByte(codePage, flags, wide, length, out.data(), bytes, nullptr, usedDefault);
  return true;
}

}  // namespace

std::uint32_t AnsiCodePage() {
  static const std::uint32_t codePage = GetACP();
  return codePage;
}

std::u16string DecodeToUtf16(std::string_view bytes, std::uint32_t codePage, bool* lossless) {
  if (codePage == kCodePageUtf16Le || codePage == kCodePageUtf16Be) {
    return Utf16FromBytes(bytes, codePage == kCodePageUtf16Be);
  }
  if (bytes.empty()) return {};
  // The strict call tells malformed input apart; the lenient one then converts what is there.
  std::u16string text = MultiByteToUtf16(bytes, codePage, MB_ERR_INVALID_CHARS);
  if (!text.empty()) return text;
  if (GetLastError() != ERROR_INVALID_FLAGS) MarkLossy(lossless);
  text = MultiByteToUtf16(bytes, codePage, 0);
  if (text.empty()) MarkLossy(lossless);
  return text;
}

std::string EncodeFromUtf16(std::u16string_view text, std::uint32_t codePage, bool* lossless) {
  if (codePage == kCodePageUtf16Le || codePage == kCodePageUtf16Be) {
    return Utf16ToBytes(text, codePage == kCodePageUtf16Be);
  }
  if (text.empty()) return {};
  std::string bytes;
  if (codePage == CP_UTF8) {
    // UTF-8 has every character; only a lone surrogate cannot be written.
    if (Utf16ToMultiByte(text, codePage, WC_ERR_INVALID_CHARS, nullptr, bytes)) return bytes;
    MarkLossy(lossless);
    Utf16ToMultiByte(text, codePage, 0, nullptr, bytes);
    return bytes;
  }
  if (!TakesNoFlags(codePage)) {
    BOOL usedDefault = FALSE;
    if (Utf16ToMultiByte(text, codePage, WC_NO_BEST_FIT_CHARS, &usedDefault, bytes)) {
      if (usedDefault) MarkLossy(lossless);
      return bytes;
    }
  }
  // Where the flags are refused, no use of the default character is reported either: a round trip
  // tells whether anything was lost (a best-fit look-alike cannot be prevented there).
  if (!Utf16ToMultiByte(text, codePage, 0, nullptr, bytes) ||
      MultiByteToUtf16(bytes, codePage, 0) != text) {
    MarkLossy(lossless);
  }
  return bytes;
}

std::string ConvertForConsole(std::string_view ansiText, std::uint32_t targetCodePage) {
  const std::uint32_t ansi = AnsiCodePage();
  const std::u16string text =
      MultiByteToUtf16(ansiText, ansi, TakesNoFlags(ansi) ? 0 : MB_PRECOMPOSED);
  if (targetCodePage == kCodePageUtf16Le || targetCodePage == kCodePageUtf16Be) {
    return Utf16ToBytes(text, targetCodePage == kCodePageUtf16Be);
  }
  std::string bytes;
  Utf16ToMultiByte(text, targetCodePage, 0, nullptr, bytes);
  return bytes;
}

}  // namespace velmora
