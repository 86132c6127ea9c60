#pragma once
// Text conversion between code pages. All of the tool's text is bytes in the working (ANSI) code
// page; conversion happens only where a file or the console needs another encoding.
// Declared here, defined once per backend.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::uint32_t kCodePageUtf16Le = 1200;
inline constexpr std::uint32_t kCodePageUtf16Be = 1201;
inline constexpr std::uint32_t kCodePageUtf8 = 65001;

// The working code page, read once at start (GetACP on Windows; always UTF-8 on POSIX).
std::uint32_t AnsiCodePage();

// Bytes in `codePage` (a multi-byte code page, or 1200/1201 for UTF-16 bytes) to UTF-16 code
// units. `lossless` (optional) turns false when a byte sequence
// is malformed in that code page and had to be replaced.
std::u16string DecodeToUtf16(std::string_view bytes, std::uint32_t codePage,
                             bool* lossless = nullptr);

// UTF-16 code units to bytes in `codePage`. `lossless` (optional) turns false when a character has
// no exact form there (it comes out as the code page's default character, never a look-alike).
std::string EncodeFromUtf16(std::u16string_view text, std::uint32_t codePage,
                            bool* lossless = nullptr);

// Console conversion: bytes of the ANSI code page into `targetCodePage` through UTF-16, with the
// console's flag rules; characters the target lacks become its default character.
std::string ConvertForConsole(std::string_view ansiText, std::uint32_t targetCodePage);

}  // namespace velmora
