/*
 * Tells a file's encoding from its leading bytes and converts between those bytes and text in the
 * working code page. The mark that DetectByteOrderMark finds is what DecodeFileText takes;
 * EncodeFileText is the way back, without a mark of its own. Both directions share one shortcut,
 * IsSameCodePage, under which bytes are passed on without being looked at. Other encodings go
 * through UTF-16, where a flag reports text that would not survive.
 */
#include "ini/ini_encoding.h"

#include "platform/code_page.h"
#include "platform/utf_codec.h"

namespace velmora {
namespace {

bool IsUtf16(const TEncoding& encoding) {
  return encoding.GetKind() == TEncoding::TKind::Utf16Le ||
         encoding.GetKind() == TEncoding::TKind::Utf16Be;
}

bool IsBigEndian(const TEncoding& encoding) {
  return encoding.GetKind() == TEncoding::TKind::Utf16Be;
}

}  // namespace

const TEncoding* TEncoding::Ansi() {
  static const TEncoding encoding(TKind::Ansi, "");
  return &encoding;
}

const TEncoding* TEncoding::Utf8() {
  static const TEncoding encoding(TKind::Utf8, "\xEF\xBB\xBF");
  return &encoding;
}

const TEncoding* TEncoding::Utf16Le() {
  static const TEncoding encoding(TKind::Utf16Le, "\xFF\xFE");
  return &encoding;
}

const TEncoding* TEncoding::Utf16Be() {
  static const TEncoding encoding(TKind::Utf16Be, "\xFE\xFF");
  return &encoding;
}

std::uint32_t TEncoding::CodePage() const {
  switch (kind_) {
    case TKind::Utf8:
      return kCodePageUtf8;
    case TKind::Utf16Le:
      return kCodePageUtf16Le;
    case TKind::Utf16Be:
      return kCodePageUtf16Be;
    case TKind::Ansi:
      break;
  }
  return AnsiCodePage();
}

TByteOrderMark DetectByteOrderMark(std::string_view bytes) {
  for (const TEncoding* encoding :
       {TEncoding::Utf16Le(), TEncoding::Utf16Be(), TEncoding::Utf8()}) {
    // ANSI is not in the list because its preamble is empty, and any text starts with an empty
    // string. For EF BB BF 5B the first two marks fail and the result is UTF-8 with length 3.
    if (bytes.starts_with(encoding->Preamble())) return {encoding, encoding->Preamble().size()};
  }
  return {TEncoding::Ansi(), 0};
}

bool IsSameCodePage(const TEncoding& encoding, std::uint32_t ansiCodePage) {
  return encoding.GetKind() == TEncoding::TKind::Ansi || encoding.CodePage() == ansiCodePage;
}

std::string DecodeFileText(std::string& bytes, const TByteOrderMark& mark,
                           std::uint32_t ansiCodePage) {
  const TEncoding& encoding = *mark.encoding;
  if (IsSameCodePage(encoding, ansiCodePage)) {
    bytes.erase(0, mark.length);
    return {};
  }
  const std::string_view body = std::string_view(bytes).substr(mark.length);
  bool lossless = true;
  std::u16string wide;
  if (IsUtf16(encoding)) {
    // FF FE 41 00 42 leaves a body of three bytes, which cannot be split into two-byte units.
    if (body.size() % 2 != 0) return "the UTF-16 text ends in half a character";
    wide = Utf16FromBytes(body, IsBigEndian(encoding));
  } else {
    wide = DecodeToUtf16(body, encoding.CodePage(), &lossless);
    if (!lossless) return "the text is not valid UTF-8";
  }
  // The raw bytes are done with; letting them go keeps one copy fewer alive.
  std::string().swap(bytes);
  // body still points into the buffer just released, so from here on only wide may be read.
  bytes = EncodeFromUtf16(wide, ansiCodePage, &lossless);
  if (!lossless)
    return "the text holds characters that have no exact form in the working code page";
  return {};
}

bool EncodeFileText(std::string_view text, const TEncoding& encoding, std::uint32_t ansiCodePage,
                    std::string& out) {
  if (IsSameCodePage(encoding, ansiCodePage)) {
    out.append(text);
    return true;
  }
  bool lossless = true;
  const std::u16string wide = DecodeToUtf16(text, ansiCodePage, &lossless);
  if (IsUtf16(encoding)) {
    out += Utf16ToBytes(wide, IsBigEndian(encoding));
  } else {
    out += EncodeFromUtf16(wide, encoding.CodePage(), &lossless);
  }
  // The converted text has been appended to out even when this is false.
  return lossless;
}

}  // namespace velmora
