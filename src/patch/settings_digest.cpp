#include "patch/settings_digest.h"

#include <cstring>

#include "patch/cert_settings.h"

namespace velmora {

bool TSettingsDigest::IsPatched(const TPhpAssignment& assignment) {
  return !assignment.scoped && IsCertSettingName(assignment.name, TNameMatch::AnyCase);
}

void TSettingsDigest::Mix(std::uint64_t number) {
  // A multiply-and-fold mix of 64 bits: texts PHP reads differently collide about once in 2^64.
  state_ = (state_ ^ number) * 0x9e3779b97f4a7c15u;
  state_ ^= state_ >> 29;
}

void TSettingsDigest::Mix(std::string_view bytes) {
  Mix(bytes.size());
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    Mix(word);
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
  Mix(tail);
}

void TSettingsDigest::Add(const TPhpSection& section) {
  // Ordinary headers change nothing PHP reads; a scoping one files what follows under its scope.
  if (!section.scoping) return;
  Mix(std::uint64_t{'S'});
  Mix(section.name);
  Mix(section.scope);
  Mix(std::uint64_t{section.exact});
}

void TSettingsDigest::Add(const TPhpAssignment& assignment) {
  if (IsPatched(assignment)) return;
  Mix(std::uint64_t{'A'});
  Mix(assignment.name);
  Mix(assignment.value);
  Mix(std::uint64_t{assignment.exact} | std::uint64_t{assignment.scoped} << 1 |
      std::uint64_t{assignment.indexed} << 2 | std::uint64_t{assignment.keyExact} << 3);
  if (assignment.indexed) Mix(assignment.key);
  if (assignment.scoped) Mix(assignment.scope);
}

}  // namespace velmora
