#include <string>

#include "platform/exceptions.h"
#include "platform/file_system.h"
#include "platform/path_rules.h"

namespace velmora {
namespace {

bool IsSlash(char c, TPathStyle style) {
  return c == '/' || (style == TPathStyle::Windows && c == '\\');
}

// True for a bare drive letter, as "C:".
bool IsBareDrive(const std::string& path, TPathStyle style) {
  return style == TPathStyle::Windows && path.size() == 2 && path[1] == ':';
}

// Creates `level` after its parents, outermost first.
bool CreateLevel(const std::string& level, TPathStyle style) {
  std::string dir = level;
  // "C:" names the current directory on drive C:, so a drive's root keeps its separator.
  if (!dir.empty() && IsSlash(dir.back(), style) &&
      !IsBareDrive(dir.substr(0, dir.size() - 1), style)) {
    dir.pop_back();
  }
  if (style == TPathStyle::Posix) {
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
  const TPathStyle style = NativePathStyle();
  const std::string drive = PathDrivePart(path, style);
  // The drive is asked for by its root: "C:" alone would name the current directory there.
  if (!drive.empty() && !IsUncDrive(drive) &&
      !IsExistingDirectory(IsBareDrive(drive, style) ? drive + "\\" : drive, true)) {
    return false;
  }
  if (path.empty()) throw EInOutError("Cannot create empty directory", 3);
  std::string p = path;
  if (style == TPathStyle::Windows) {
    for (char& c : p) {
      if (c == '/') c = '\\';
    }
  }
  return CreateLevel(p, style);
}

}  // namespace velmora
