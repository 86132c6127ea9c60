/*
 * Turns a path into advice text for an error line. The read-only and folder wordings only cut the
 * path apart, while the obstruction pair asks the file system, with and without following links.
 */
#include "platform/failure_words.h"

#include "platform/file_system.h"
#include "platform/path_rules.h"

namespace velmora {
namespace {

// The folder holding `path`, without the delimiter after it but where that is a root's.
std::string FolderOf(const std::string& path) {
  const std::string directory = PathDirectoryPart(path);
  const std::string folder = NormalizePath(directory);
  // A root loses its meaning without its delimiter: "C:\" would become "C:" and "/" would become
  // empty, so the directory part is then kept whole.
  return folder.empty() || folder.back() == ':' ? directory : folder;
}

}  // namespace

std::string WithAdvice(std::string reason, std::string_view advice) {
  if (!reason.empty() && reason.back() != '.') reason.push_back('.');
  if (!reason.empty()) reason.push_back(' ');
  return reason.append(advice);
}

std::string ReadOnlyFileAdvice(const std::string& path) {
  return path.substr(PathDirectoryPart(path).size()) +
         " is read-only: clear its read-only attribute and run again";
}

std::string UnwritableFolderAdvice(const std::string& path) {
  return "The folder \"" + FolderOf(path) +
         "\" cannot be written to: allow writing in it, or run as a user who may, and run again";
}

// The first two queries do not follow links, so a link to nothing counts as an obstruction, while
// a link to a regular file does not.
bool IsObstructed(const std::string& path) {
  return IsExistingDirectory(path, false) ||
         (IsExistingFile(path, false) && !IsExistingRegularFile(path));
}

std::string ObstructionWords(const std::string& path) {
  // Order matters: with real folders ruled out here, the next test, which follows links, can only
  // match a link.
  if (IsExistingDirectory(path, false)) {
    return "a folder of that name is in the way: move it away and run again";
  }
  if (IsExistingDirectory(path, true)) {
    return "a link of that name to a folder is in the way: remove it and run again";
  }
  if (!IsExistingFile(path, true)) {
    return "a link of that name to a missing file is in the way: remove it and run again";
  }
  return "something of that name that is not a file is in the way: move it away and run again";
}

}  // namespace velmora
