#pragma once

#include <string>

namespace velmora {

// Copies `source` byte for byte into a new file `destination`, all or nothing: the bytes go to a
// temporary file beside it, which takes the name only when complete and only if nothing of that
// name exists (an entry that appeared meanwhile is never replaced, a link never followed). The
// copy keeps the source's permissions. True when the destination was made; false otherwise, with
// the temporary file removed. Never raises.
bool CopyFileContents(const std::string& source, const std::string& destination);

}  // namespace velmora
