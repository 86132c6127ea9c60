#pragma once
// File-system queries and operations. Queries answer true or false and never raise.
// Declared here, defined once per backend (win32/ or posix/).

#include <string>

namespace velmora {

// True when the path names an existing entry that is not a directory. With `followLinks`, one
// level of symbolic link (or junction) is followed, and a link whose target is missing is false.
bool IsExistingFile(const std::string& path, bool followLinks = true);

// True when the path names an existing directory; a trailing delimiter is allowed.
bool IsExistingDirectory(const std::string& path, bool followLinks = true);

// Makes the directory with every missing parent, outermost first. True when it exists afterwards;
// false when its drive is missing or a creation failed (directories made before stay).
// Raises EInOutError "Cannot create empty directory" (IoErrorCode 3) for an empty path.
bool CreateDirectoryTree(const std::string& path);

// Creates one directory level (its parent must exist). True when it was created.
bool MakeDirectory(const std::string& path);

// Removes a file (a link itself, never its target). True when it was removed.
bool RemoveFile(const std::string& path);

// The path at which the bytes of `path` really live: a symbolic link is followed to its final
// target, so a replacement is written there and the link stays a link. The path itself when it is
// no link or its target cannot be read.
std::string ResolveWriteTarget(const std::string& path);

// Gives the complete file `source` the name `destination`, only if no entry of that name exists
// (an entry that appeared meanwhile is never replaced, a link at that name never followed).
// Returns 0, or the system's error code.
int RenameNoReplace(const std::string& source, const std::string& destination);

// Replaces `target` by the file `source` in one step, so a reader sees the old or the new bytes,
// never a mix. `source` keeps the permissions of the replaced file; the directory entry is made
// durable. Returns 0, or the system's error code (`source` then still exists).
int ReplaceFileDurably(const std::string& source, const std::string& target);

// Gives `destination` the permission bits of `source` (POSIX mode; nothing on Windows, where a
// new file takes the directory's defaults). Returns 0, or the system's error code.
int CopyPermissions(const std::string& source, const std::string& destination);

// Checks that `path` could be opened for writing now, without changing it: 0 when it can (or
// does not exist), else the system's error code (read-only, locked, a directory, access denied).
int ProbeWritable(const std::string& path);

// The system's message text for an error code, in the working code page; empty if it has none.
std::string SystemErrorText(int code);

}  // namespace velmora

namespace velmora {

// The fixed name beside `path` under which a new version of it is written before it takes the
// real name. Fixed, so a run that was interrupted leaves at most one such file, which the next
// run clears away.
std::string TemporarySiblingPath(const std::string& path);

}  // namespace velmora
