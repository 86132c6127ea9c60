#pragma once
// How paths are split and normalised. Pure functions on byte strings: they allocate a new string
// and never touch the file system. Both styles are compiled on every build so both are tested
// everywhere; the backend says which one is native.

#include <string>
#include <string_view>

namespace velmora {

enum class TPathStyle {
  Windows,  // '\' and '/' separate directories, ':' ends a drive prefix
  Posix,    // '/' is the only delimiter
};

TPathStyle NativePathStyle();  // defined by the backend
char NativeSeparator(TPathStyle style);
inline char NativeSeparator() { return NativeSeparator(NativePathStyle()); }

// The path up to and including its last delimiter; empty when it has none.
std::string PathDirectoryPart(std::string_view path, TPathStyle style);
inline std::string PathDirectoryPart(std::string_view path) {
  return PathDirectoryPart(path, NativePathStyle());
}

// Windows: every '/' becomes '\', then one trailing '\' is dropped.
// POSIX: nothing is converted; one trailing '/' is dropped.
std::string NormalizePath(std::string_view path, TPathStyle style);
inline std::string NormalizePath(std::string_view path) {
  return NormalizePath(path, NativePathStyle());
}

// Windows: "C:" for a drive-letter path, "\\server\share" (or with '/') for a UNC path, else
// empty. POSIX: always empty.
std::string PathDrivePart(std::string_view path, TPathStyle style);
inline std::string PathDrivePart(std::string_view path) {
  return PathDrivePart(path, NativePathStyle());
}

// A drive longer than two bytes whose first two bytes are both '\' (a prefix written with '/'
// does not count).
bool IsUncDrive(std::string_view drive);

}  // namespace velmora
