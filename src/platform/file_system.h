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

// True when the path names, after every link is followed, a regular file: not a directory, a
// device, a FIFO or a socket (on Windows: a file on a disk, not a device or a pipe). The only
// kind of file the tool reads or replaces.
bool IsExistingRegularFile(const std::string& path);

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
// (an entry that appeared meanwhile is never replaced, a link at that name never followed). On
// Windows a sharing violation or access denied is retried for about a second. Returns 0 once the
// name is given (a directory entry that cannot be made durable afterwards is no failure), or the
// system's error code.
int RenameNoReplace(const std::string& source, const std::string& destination);

// Replaces `target` by the file `source`, so that `target` holds under its own name either its old
// bytes or the new ones, never a mix and never nothing. `source` must already carry what it is to
// keep of the replaced file (CopyAccessRights on POSIX; on Windows the replace itself carries the
// attributes and access rights over). Returns 0 once `target` holds the new bytes (a directory
// entry that cannot be made durable afterwards is no failure), or the system's error code: the
// old bytes are then in place and `source` still exists. On Windows, sharing violations and access
// denied are retried for about a second, and a replace that stops half-way is finished or undone
// (replace_file.h); only where neither can be done does `target` stay missing, its old bytes under
// ReplacedSiblingPath(target) and the new ones still under `source`, which the caller keeps then.
int ReplaceFileDurably(const std::string& source, const std::string& target);

// True when both files can be read whole and hold the same bytes. Never raises.
bool SameFileContent(const std::string& first, const std::string& second);

// Before a run changes `path`, what a replace stopped half-way left beside it under
// ReplacedSiblingPath(path) (replace_file.h): with `path` missing, that file, which was `path`
// whole, takes its name back; with `path` there, it is deleted where its bytes are those of `path`
// or of `otherCopy` (the backup). Raises EFileMissing when `path` stays missing, and ELeftoverCopy
// when that file holds other bytes: it may be the only copy of a content, so it is kept and
// nothing changed. Portable (replace_recovery.cpp).
void RecoverInterruptedReplace(const std::string& path, const std::string& otherCopy);

// Checks that `path` could be opened for writing now, without changing it: 0 when it can (or
// does not exist), else the system's error code (read-only, locked, a directory, access denied;
// on POSIX EINVAL for a device, FIFO or socket, which is not opened). Others may go on reading,
// writing and deleting it; on Windows a program holding it so as to exclude writing (or giving
// access denied while it holds it) is waited for, about a second in all, unless it is read-only.
int ProbeWritable(const std::string& path);

// True when `path` names an existing file (not a directory) that its user may not write because
// of the file's own state: the read-only attribute on Windows; on POSIX its permissions (or an
// immutable flag), for the user the run is made by.
bool IsReadOnlyFile(const std::string& path);

// True when `code` says the system refused for the user's rights (access denied, a permission or
// a read-only volume), not for another program's hold or for what stands at the name.
bool MeansNoPermission(int code);

// The system's message text for an error code, in the working code page; empty if it has none.
std::string SystemErrorText(int code);

}  // namespace velmora

namespace velmora {

// The fixed name beside `path` under which a new version of it is written before it takes the
// real name. Fixed, so a run that was interrupted leaves at most one such file, which the next
// run clears away.
std::string TemporarySiblingPath(const std::string& path);

}  // namespace velmora
