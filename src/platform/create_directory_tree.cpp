#include <string>

#include "platform/exceptions.h"
#include "platform/file_system.h"
#include "platform/path_rules.h"

namespace velmora {
namespace {

bool IsSlash(char c, PathStyle style) {
  return c == '/' || (style == PathStyle::Windows && c == '\\');
}

// Creates `level` after its parents, outermost first.
bool CreateLevel(const std::string& level, PathStyle style) {
  std::string dir = level;
  if (!dir.empty() && IsSlash(dir.back(), style)) dir.pop_back();
  if (style == PathStyle::Posix) {
    // POSIX names may repeat the separator; "a//b/" and "/" mean "a/b" and the root.
    while (!dir.empty() && dir.back() == '/') dir.pop_back();
  }
  if (dir.empty()) return true;
  if (IsExistingDirectory(dir, true)) return true;
  const std::string parent = PathDirectoryPart(dir, style);
  if (parent == dir) return false;  // a bare drive that does not exist
  if (!CreateLevel(parent, style)) return false;
  return MakeDirectory(dir);
}

}  // namespace

bool CreateDirectoryTree(const std::string& path) {
  const PathStyle style = NativePathStyle();
  const std::string drive = PathDrivePart(path, style);
  if (!drive.empty() && !IsUncDrive(drive) && !IsExistingDirectory(drive, true)) return false;
  if (path.empty()) throw EInOutError("Cannot create empty directory", 3);
  std::string p = path;
  if (style == PathStyle::Windows) {
    for (char& c : p) {
      if (c == '/') c = '\\';
    }
  }
  return CreateLevel(p, style);
}

}  // namespace velmora
