#pragma once
// Where PHP stops reading a text at a quote never closed or a syntax error, the model cannot tell
// what it reads once the new values mend that: the document's own lines tell the rest of the
// outline, by PHP's rules for a line on its own. The check after the change tells whether PHP
// then reads them so.

#include "ini/ini_file.h"
#include "patch/reading_outline.h"

namespace velmora {

// Completes `outline` from its line knownUntil on (nothing to do where that is kNoOffset): a
// header line with a scoping name, or a line PHP may read as one ("[PATH=/www] ; note"), starts
// the scope, and every key line ahead of the scope with one of the settings' exact names is an
// assignment. Lines inside a value that runs over several lines count for nothing.
void CompleteOutline(const TCustomIniFile& document, TPhpReadingOutline& outline);

}  // namespace velmora
