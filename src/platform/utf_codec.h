#pragma once
// UTF-8 and UTF-16 conversions written out by hand, for systems without a code-page service.
// Malformed input becomes U+FFFD and is reported through `lossless`.

#include <string>
#include <string_view>

namespace velmora {

std::u16string Utf8ToUtf16(std::string_view bytes, bool* lossless);
std::string Utf16ToUtf8(std::u16string_view text, bool* lossless);

// UTF-16 code units to and from bytes in little- or big-endian order; an odd last byte is ignored.
std::u16string Utf16FromBytes(std::string_view bytes, bool bigEndian);
std::string Utf16ToBytes(std::u16string_view text, bool bigEndian);

}  // namespace velmora
