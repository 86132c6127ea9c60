#pragma once

#include <string>

namespace velmora {

// Copies the regular file `source` byte for byte into a new file `destination`, all or nothing:
// the bytes go to a temporary file beside it, which is given the source's owner, group,
// permissions and access list (CopyAccessRights) and takes the name only when complete and only if
// nothing of that name exists (an entry that appeared meanwhile is never replaced, a link never
// followed). On failure no destination and no temporary file are left, and the reason is raised:
// - EFOpenError from opening `source` ("Unable to open file ...", a device or FIFO included);
// - EReadError "Unable to read file \"<source>\": <reason>" when it cannot be read whole;
// - EFCreateError "Unable to create file \"<destination>\": <reason>" when the copy cannot be
//   written, given the source's access, made durable or given its name (an entry of that name
//   included), with the system's reason; where the folder refuses the user, it is named with what
//   to do, and a folder or link already at `destination` is named as what stands there.
void CopyFileContents(const std::string& source, const std::string& destination);

}  // namespace velmora
