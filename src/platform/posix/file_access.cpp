// POSIX backend: generic POSIX code only (Linux and macOS); extended attributes where Linux has
// them. Owner, group, mode and extended attributes set through an open descriptor.
#include "platform/file_access.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#ifdef __linux__
#include <sys/xattr.h>
#endif

#include "platform/access_rules.h"

namespace velmora {
namespace {

#ifdef __linux__
// Reads a list of names or a value whose size is not known in advance: `call` is given a buffer
// and its size and answers like listxattr/getxattr. False with errno set when it fails.
template <typename Call>
bool ReadGrowing(Call call, std::string& out) {
  for (;;) {
    const ssize_t size = call(nullptr, 0);
    if (size < 0) return false;
    out.resize(static_cast<std::size_t>(size));
    const ssize_t got = call(out.data(), out.size());
    if (got >= 0) {
      out.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // ERANGE: it grew between the two calls
  }
}

bool IsUnsupported(int error) { return error == ENOTSUP || error == EOPNOTSUPP; }

// Copies the extended attributes of `model` onto `fd` and hands back the access list (empty when
// there is none). Only the access list must arrive: 0, or the error that kept it back.
int CopyExtendedAttributes(const std::string& model, int fd, std::string& accessList) {
  std::string names;
  if (!ReadGrowing(
          [&](char* buffer, std::size_t size) { return listxattr(model.c_str(), buffer, size); },
          names)) {
    return IsUnsupported(errno) ? 0 : errno;  // a file system without them has no access list
  }
  // The names follow one another, each ending in a null byte.
  for (std::size_t at = 0; at < names.size();) {
    const std::string name = names.c_str() + at;
    at += name.size() + 1;
    const bool isAccessList = name == kAccessListAttribute;
    std::string value;
    if (!ReadGrowing(
            [&](char* buffer, std::size_t size) {
              return getxattr(model.c_str(), name.c_str(), buffer, size);
            },
            value)) {
      if (isAccessList && errno != ENODATA) return errno;
      continue;
    }
    if (isAccessList) accessList = value;
    if (fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0 && isAccessList) {
      return errno;
    }
  }
  return 0;
}
// Takes from `fd` the access list it got from its directory's default list: the model's own, if
// it has one, is put on afterwards. 0, or the error that kept it on.
int RemoveInheritedAccessList(int fd) {
  const std::string name(kAccessListAttribute);
  if (fremovexattr(fd, name.c_str()) == 0 || errno == ENODATA || IsUnsupported(errno)) return 0;
  return errno;
}
#else
int CopyExtendedAttributes(const std::string&, int, std::string&) { return 0; }
int RemoveInheritedAccessList(int) { return 0; }
#endif

}  // namespace

int CopyAccessRights(const std::string& model, TFileStream& file) {
  const int fd = static_cast<int>(file.Handle());
  struct stat wanted;
  if (stat(model.c_str(), &wanted) != 0) {
    if (errno != ENOENT) return errno;
    // A new file gets the permissions any new file would get here.
    const mode_t mask = umask(0);
    umask(mask);
    return fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
  }
  // Only root may give a file to another owner; any user may give it to a group of their own.
  if (fchown(fd, wanted.st_uid, wanted.st_gid) != 0) {
    if (errno != EPERM) return errno;
    if (fchown(fd, static_cast<uid_t>(-1), wanted.st_gid) != 0 && errno != EPERM) return errno;
  }
  struct stat given;
  if (fstat(fd, &given) != 0) return errno;
  // A directory with a default access list gives every new file a list of its own, whose entries
  // the permission bits below would open up: it goes first, so the file never grants more than
  // the model, and a model without a list gets a file without one.
  if (const int error = RemoveInheritedAccessList(fd); error != 0) return error;
  // After the owner: a change of owner clears the set-user and set-group bits.
  if (fchmod(fd, wanted.st_mode & 07777) != 0) return errno;
  std::string accessList;
  if (const int error = CopyExtendedAttributes(model, fd, accessList); error != 0) return error;
  if (given.st_gid != wanted.st_gid && GroupChangeAltersAccess(wanted.st_mode, accessList)) {
    return EPERM;
  }
  return 0;
}

}  // namespace velmora
