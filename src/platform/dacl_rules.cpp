// Portable: which parts of a Windows security descriptor a new file takes, over
// TSecurityOperations.
#include "platform/dacl_rules.h"

#include "platform/replace_file.h"

namespace velmora {

std::uint32_t SecurityInformationFor(bool withOwner, bool daclProtected) {
  // Exactly one of the two inheritance flags is set: owner and protected DACL give 0x80000005, the
  // DACL alone, unprotected, 0x20000004.
  return (withOwner ? kOwnerSecurityInformation : 0) | kDaclSecurityInformation |
         (daclProtected ? kProtectedDaclSecurityInformation : kUnprotectedDaclSecurityInformation);
}

bool MeansOwnerRefused(int code) {
  return code == kErrorInvalidOwner || code == kErrorAccessDenied || code == kErrorPrivilegeNotHeld;
}

int CopySecurity(TSecurityOperations& operations) {
  bool daclProtected = false;
  if (const int code = operations.ReadModel(daclProtected); code != 0) {
    return code == kErrorFileNotFound ? 0 : code;
  }
  // The owner is tried first. An access-denied error that concerns the DACL also leads to the
  // second call, whose own result is then returned.
  const int code = operations.Apply(SecurityInformationFor(true, daclProtected));
  if (code == 0 || !MeansOwnerRefused(code)) return code;
  return operations.Apply(SecurityInformationFor(false, daclProtected));
}

}  // namespace velmora
