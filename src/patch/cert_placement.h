#pragma once
// Where the certificate settings go so that PHP reads them. PHP does not read php.ini by sections:
// the last assignment of a name wins, names are matched by their exact bytes, and every line after
// a [PATH=...] or [HOST=...] header applies to that path or host only.

#include <string_view>

#include "ini/ini_file.h"
#include "patch/reading_outline.h"

namespace velmora {

// Sets every certificate setting in `document` to `value` (in the form it takes in php.ini),
// without saving, by `outline`, which tells what PHP reads (complete it first where the model
// cannot tell it all: CompleteOutline). As always, the key is set in the first section of its name
// (added at the end when missing) in the first entry of its name, ASCII case ignored (added after
// the section's last line when missing); so that PHP reads it:
// - only sections ahead of the scope count, and a missing one is added right ahead of it; a key
//   added to the section the scope begins in goes ahead of the scope's first line;
// - a line inside a value that runs over several lines is part of that value to PHP, so a header
//   or setting there counts for nothing;
// - every later global assignment of the exact name gets the same value in its own place, and so
//   does an earlier one whose quote is never closed (PHP would read nothing after it);
// - when the entry found is spelled otherwise and no exact assignment follows it, the exact key is
//   also added after the section's last line;
// - an assignment whose value runs over several lines is replaced whole, its later lines left out,
//   where it gets the value; elsewhere its lines stay as they stand.
// Lines whose reading by PHP the layout would change by trimming them (blanks ahead of a '[', or
// ahead of a bare on/off word) are kept as they stand. One walk over the document finds
// everything.
void PlaceCertSettings(TCustomIniFile& document, std::string_view value,
                       const TPhpReadingOutline& outline);

}  // namespace velmora
