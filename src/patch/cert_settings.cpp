/*
 * Scans kCertSettings in order for a name; kCertSettingCount, one past the last index, means no
 * setting matched.
 */
#include "patch/cert_settings.h"

#include "ini/ini_text.h"

namespace velmora {

std::size_t CertSettingOf(std::string_view name, TNameMatch match) {
  for (std::size_t i = 0; i < kCertSettingCount; ++i) {
    const std::string_view key = kCertSettings[i].key;
    if (match == TNameMatch::Exact ? name == key : NamesMatch(name, key)) return i;
  }
  return kCertSettingCount;
}

}  // namespace velmora
