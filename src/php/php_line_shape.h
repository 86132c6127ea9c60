#pragma once
// What PHP reads of a line, judged by the line alone. The reader tells what PHP reads of a whole
// text; these rules serve where it cannot, past the point where PHP stops reading a text that a
// change may mend, and where a layout changes a line's blanks. Pure functions.

#include <string_view>

namespace velmora {

// True for a line, its blanks at the start removed, that PHP reads otherwise with a space ahead
// of it: PHP takes a space then '[' as the start of a name (no header), and a bare on/off word
// as a name only after a space (at the start of a line it is a syntax error).
bool PhpReadsOtherwiseAfterASpace(std::string_view trimmedLine);

// True for a line PHP may read as a PATH/HOST header: a header, its name plain or quoted
// ("[\"HOST=x\"]"), with nothing after its ']' but blanks or a comment ("[PATH=/www] ; note"). A
// line with more after its ']' ("[PATH=/w]\"") may close a quoted value instead, and is taken for
// no header.
bool PhpMayReadAsScopingHeader(std::string_view line);

}  // namespace velmora
