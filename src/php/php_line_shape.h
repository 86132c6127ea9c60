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

// True for a line whose blanks at the end PHP reads as part of its value: without them it ends in
// a '$' (or "$\") that pairs with the line end, and PHP joins the next line to the value.
bool PhpReadsOtherwiseWithoutEndBlanks(std::string_view line);

// What the last line of a text, one without a line end, needs for PHP to read it alike once a line
// end and more lines follow it. A bare On/Off word alone there is no syntax error, elsewhere it is
// but after a space; a '$' that ends the text, which PHP drops from a value, would pair with the
// line end.
enum class TPhpLastLineNeed { Nothing, SpaceAhead, FinalDollarDropped };
TPhpLastLineNeed PhpLastLineNeed(std::string_view line);

}  // namespace velmora
