/*
 * Builds a name in the same directory: "a.txt" gives "a.txt.velmora-new".
 */
#include "platform/file_system.h"

namespace velmora {

std::string TemporarySiblingPath(const std::string& path) { return path + ".velmora-new"; }

}  // namespace velmora
