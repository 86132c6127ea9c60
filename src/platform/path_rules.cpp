/*
 * Splits paths by scanning bytes, with the style passed in, so either platform's rules can run on
 * any system.
 */
#include "platform/path_rules.h"

namespace velmora {
namespace {

bool IsDelimiter(char c, TPathStyle style) {
  if (style == TPathStyle::Posix) return c == '/';
  return c == '\\' || c == '/' || c == ':';
}

bool IsSlash(char c) { return c == '\\' || c == '/'; }

}  // namespace

char NativeSeparator(TPathStyle style) { return style == TPathStyle::Windows ? '\\' : '/'; }

std::string PathDirectoryPart(std::string_view path, TPathStyle style) {
  for (std::size_t i = path.size(); i > 0; --i) {
    // The delimiter stays in the result, so "C:\php\php.ini" gives "C:\php\" and "C:a.ini" gives
    // "C:"; callers use its length to find the file name.
    if (IsDelimiter(path[i - 1], style)) return std::string(path.substr(0, i));
  }
  return {};
}

std::string NormalizePath(std::string_view path, TPathStyle style) {
  std::string result(path);
  const char separator = NativeSeparator(style);
  if (style == TPathStyle::Windows) {
    for (char& c : result) {
      if (c == '/') c = '\\';
    }
  }
  // Only one separator goes, so "/" becomes empty and "C:\" becomes "C:".
  if (!result.empty() && result.back() == separator) result.pop_back();
  return result;
}

std::string PathDrivePart(std::string_view path, TPathStyle style) {
  if (style == TPathStyle::Posix || path.size() < 2) return {};
  if (path[1] == ':') return std::string(path.substr(0, 2));
  if (IsSlash(path[0]) && IsSlash(path[1])) {
    std::size_t i = 2;
    while (i < path.size() && !IsSlash(path[i])) ++i;  // server name
    if (i < path.size()) ++i;                          // the delimiter after it
    while (i < path.size() && !IsSlash(path[i])) ++i;  // share name
    // Slashes stay as written: "\\server\share\dir" gives "\\server\share", and a path ending
    // after the server name is returned whole.
    return std::string(path.substr(0, i));
  }
  return {};
}

// Expects backslashes, so a drive part taken from "//server/share" passes only if the path was
// normalized first.
bool IsUncDrive(std::string_view drive) {
  return drive.size() > 2 && drive[0] == '\\' && drive[1] == '\\';
}

}  // namespace velmora
