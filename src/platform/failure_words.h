#pragma once
// The words an error line adds after the system's reason, so that it says what to do: the file or
// folder at fault, named as the user knows it, and the change that lets the next run through.

#include <string>
#include <string_view>

namespace velmora {

// `reason` followed by `advice` as a sentence of its own: "Access denied. The folder ...".
std::string WithAdvice(std::string reason, std::string_view advice);

// For a file the user's rights do not let the run write: "php.ini is read-only: clear its
// read-only attribute and run again".
std::string ReadOnlyFileAdvice(const std::string& path);

// For a file that cannot be made in its folder for the user's rights: "The folder \"C:\php\"
// cannot be written to: allow writing in it, or run as a user who may, and run again".
std::string UnwritableFolderAdvice(const std::string& path);

// Where a file is to be made at `path` and something else already has its name: what stands
// there and what to do ("a folder of that name is in the way: move it away and run again").
std::string ObstructionWords(const std::string& path);

// True when something stands at `path` (a link, a link to nothing included) that is not a
// regular file, so no file can take that name.
bool IsObstructed(const std::string& path);

}  // namespace velmora
