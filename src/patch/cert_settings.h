#pragma once
// The two settings the patch points at the certificate bundle, and the one test of a name for
// them.

#include <cstddef>
#include <iterator>
#include <string_view>

namespace velmora {

// One certificate setting and the section it belongs in.
struct TCertSetting {
  std::string_view section;
  std::string_view key;
};
inline constexpr TCertSetting kCertSettings[] = {{"curl", "curl.cainfo"},
                                                 {"openssl", "openssl.cafile"}};
inline constexpr std::size_t kCertSettingCount = std::size(kCertSettings);

// How a name is held against a setting's key. PHP reads a setting only by its exact bytes; the
// document finds its entries with ASCII letter case ignored, and a key in other letters
// (CURL.CAINFO) is one the patch may change too.
enum class TNameMatch { Exact, AnyCase };

// The index in kCertSettings of the setting `name` names; kCertSettingCount for none.
std::size_t CertSettingOf(std::string_view name, TNameMatch match);
inline bool IsCertSettingName(std::string_view name, TNameMatch match) {
  return CertSettingOf(name, match) != kCertSettingCount;
}

}  // namespace velmora
