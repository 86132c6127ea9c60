#pragma once
// Between a file's bytes and the document's text: the byte-order mark, and the conversion to and
// from the working code page, which never loses a character silently.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ini/ini_types.h"

namespace velmora {

struct TByteOrderMark {
  const TEncoding* encoding;  // the encoding the mark announces; ANSI when there is none
  std::size_t length;         // bytes of the mark; 0 when there is none
};

// Compares the start of `bytes` with FF FE (UTF-16 LE), FE FF (UTF-16 BE) and EF BB BF (UTF-8), in
// that order; a mark counts only when all of its bytes are there.
TByteOrderMark DetectByteOrderMark(std::string_view bytes);

// True when a save must put an empty line ahead of `text` (the start of its layout): written
// without a mark, text that begins with the bytes of one would read back as marked text of
// another encoding.
inline bool NeedsMarkGuard(std::string_view text, bool withBom) {
  return !withBom && DetectByteOrderMark(text).length > 0;
}

// True when text of `encoding` passes to and from `ansiCodePage` unchanged, byte for byte.
bool IsSameCodePage(const TEncoding& encoding, std::uint32_t ansiCodePage);

// Turns `bytes` (a file's content, the mark of `mark.length` bytes first) into text of
// `ansiCodePage`, in place. When the file's encoding is that code page the bytes pass unchanged,
// malformed sequences and zero bytes included. Returns an empty string, or the reason the text
// cannot pass without loss (a malformed sequence, a character the code page lacks, half a UTF-16
// unit at the end); `bytes` is then unspecified.
std::string DecodeFileText(std::string& bytes, const TByteOrderMark& mark,
                           std::uint32_t ansiCodePage);

// Appends `text` (in `ansiCodePage`) converted into `encoding` to `out`. Returns false when a
// character has no exact form there. Cut a longer text only after a line feed, so no character
// is split.
bool EncodeFileText(std::string_view text, const TEncoding& encoding, std::uint32_t ansiCodePage,
                    std::string& out);

}  // namespace velmora
