#pragma once
// Who may do what with a file, carried from one file to a new one that is to take its place.
// Declared here, defined once per backend (win32/ or posix/).

#include <string>

#include "platform/file_stream.h"

namespace velmora {

// Gives the open, new `file` the access of the file at `model` (links followed), through its open
// handle, so nothing else can be given the name meanwhile; called before a byte of content is
// written, so the content is never readable by more people than the model's.
// On POSIX, in this order: the owner and group (where the user may not give the file away, the
// group alone, which is allowed for a group of the user's own), the access list the directory's
// default list gave the new file removed, the permission bits, then the model's extended
// attributes, which carry its POSIX access list: a model without a list gives a file without one.
// A missing `model` gives the bits any new file would get here.
// Returns 0, or the system's error code when something cannot be carried over and that would
// change who may do what: the access list (EOPNOTSUPP, EPERM...), or the owning group where its
// members had other rights than everybody else (EPERM). An owner that cannot be kept is no error,
// nor are other extended attributes the file system or the user's rights refuse.
// On Windows: the model's DACL and, where the run may set it, its owner (dacl_rules.h); the file
// must have been made with CreateNewForWriting, which asks for the rights to set them.
int CopyAccessRights(const std::string& model, TFileStream& file);

}  // namespace velmora
