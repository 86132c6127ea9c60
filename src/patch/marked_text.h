#pragma once
// A document's text as PHP meets it in the file a save writes: the byte-order mark first.

#include <string>
#include <string_view>

#include "ini/ini_file.h"
#include "php/php_ini_reading.h"

namespace velmora {

// The byte-order mark PHP meets first in the file a save of `document` writes.
std::string MarkOf(const TCustomIniFile& document);

// Hands `text`, with `mark` ahead of it, to `reader` in pieces of whole lines, then ends it.
void ReadMarkedText(TPhpIniReader& reader, std::string_view mark, std::string_view text);

// The 1-based number of the line of `text` that holds `offset`.
std::size_t LineNumberAt(std::string_view text, std::size_t offset);

// The offset at which the 1-based line `number` of `text` starts (past its last: the end).
std::size_t LineStart(std::string_view text, std::size_t number);

}  // namespace velmora
