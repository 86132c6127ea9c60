#pragma once
// Portable rules of how a new file takes on Windows the security descriptor of the file it stands
// in for: which parts are copied, with which flags, and what is done when the system refuses one.
// The decisions run over an interface, so they are tested on every build; the Win32 backend
// (win32/file_access.cpp) gives the real calls. Wine keeps no real DACL (its SetSecurityInfo only
// sets the file's mode), which is why these rules are tested here and not only under wine.

#include <cstdint>

namespace velmora {

// SetSecurityInfo's SECURITY_INFORMATION flags (the system's own values).
inline constexpr std::uint32_t kOwnerSecurityInformation = 0x00000001;
inline constexpr std::uint32_t kDaclSecurityInformation = 0x00000004;
inline constexpr std::uint32_t kProtectedDaclSecurityInformation = 0x80000000;
inline constexpr std::uint32_t kUnprotectedDaclSecurityInformation = 0x20000000;

// The Windows error codes the rules tell apart.
inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorInvalidOwner = 1307;
inline constexpr int kErrorPrivilegeNotHeld = 1314;

// The calls a copy is made of. Each returns 0 or the system's error code.
class TSecurityOperations {
 public:
  virtual ~TSecurityOperations() = default;
  // Reads the model's owner and DACL, and whether its DACL is protected from inheritance.
  virtual int ReadModel(bool& daclProtected) = 0;
  // Sets the parts `information` names, as the model has them, on the new file's open handle.
  virtual int Apply(std::uint32_t information) = 0;
};

// The flags that give the new file the model's owner (with `withOwner`) and DACL. The DACL is
// protected exactly where the model's is: a model that inherits from its directory gives a file
// that inherits from its own (the same directory, as a rule), and a model cut off from
// inheritance (administrators alone, say) gives a file cut off too, which the directory's
// inheritable entries cannot open up.
std::uint32_t SecurityInformationFor(bool withOwner, bool daclProtected);

// True for the errors with which the system refuses the owner alone: the run may not give the
// file to that owner (a plain user, an administrator without the restore privilege enabled), or
// the handle lacks WRITE_OWNER. The copy then goes on without the owner, as a POSIX copy does.
bool MeansOwnerRefused(int code);

// Gives the new file the model's owner and DACL, or its DACL alone where the owner is refused.
// Returns 0, or the error that kept the DACL from being copied (the model's included); a missing
// model gives 0 and leaves the file as it was made.
int CopySecurity(TSecurityOperations& operations);

}  // namespace velmora
