#pragma once
// Where the certificate settings go so that PHP reads them. PHP does not read php.ini by sections:
// the last assignment of a name wins, names are matched by their exact bytes, and every line after
// a [PATH=...] or [HOST=...] header applies to that path or host only.

#include <cstddef>
#include <string_view>
#include <vector>

#include "ini/ini_file.h"

namespace velmora {

// One certificate setting and the section it belongs in.
struct TCertSetting {
  std::string_view section;
  std::string_view key;
};
inline constexpr TCertSetting kCertSettings[] = {{"curl", "curl.cainfo"},
                                                 {"openssl", "openssl.cafile"}};

// True for a section name that makes PHP scope every later line to a path or host: one that begins
// with PATH or HOST, in any letter case, and is longer than that.
bool IsScopingSectionName(std::string_view name);

// What placing the settings needs to know of PHP's reading of a document's text.
struct TPhpReadingOutline {
  // The offset of the line from which PHP scopes every setting to a path or host; kNoOffset when
  // it never does.
  std::size_t scopeStart = kNoOffset;
  // The global assignments of the settings' exact names, in text order: the name, the offset of
  // the line that makes it and, for a value over several lines, the end of its last line (before
  // its line end).
  struct TAssignment {
    std::string_view name;
    std::size_t line;
    std::size_t end = kNoOffset;
    // A quote in its value is never closed, so PHP reads nothing after it: it gets the value
    // wherever it stands, and the lines after it are lines of their own again.
    bool stopsReading = false;
  };
  std::vector<TAssignment> assignments;
  // The offset of the line from which the model cannot tell what PHP will read once the settings
  // are placed: PHP reads nothing after a syntax error or a quote never closed, which the new
  // values may mend; kNoOffset when it reads all through. From there on the document's own lines
  // tell the scope and the assignments, and the check after the change tells whether PHP reads
  // them so.
  std::size_t knownUntil = kNoOffset;
};

// Sets every certificate setting in `document` to `value` (in the form it takes in php.ini),
// without saving. As always, the key is set in the first section of its name (added at the end
// when missing) in the first entry of its name, ASCII case ignored (added after the section's last
// line when missing); so that PHP reads it:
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
// `outline` tells what PHP reads; without it, or from the line where PHP stops reading, the
// document's own lines tell: a header line with a scoping name, or a line PHP may read as one
// ("[PATH=/www] ; note"), starts the scope, and every key line ahead of the scope with one of the
// settings' names is an assignment. Lines whose reading by PHP the layout would change by
// trimming them (blanks ahead of a '[', or ahead of a bare on/off word) are kept as they stand.
// One walk over the document finds everything.
void PlaceCertSettings(TCustomIniFile& document, std::string_view value,
                       const TPhpReadingOutline* outline = nullptr);

}  // namespace velmora
