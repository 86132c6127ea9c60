// Win32 backend: Windows API code only. Access rights travel with the replace (ReplaceFileW).
#include "platform/file_access.h"

namespace velmora {

int CopyAccessRights(const std::string&, TFileStream&) { return 0; }

}  // namespace velmora
