#pragma once
// A fingerprint of every setting PHP reads but the certificate settings: a fast filter ahead of
// the exact comparison of two readings, never a verdict of its own.

#include <cstdint>
#include <string_view>

#include "php/php_ini_reading.h"

namespace velmora {

// Every setting PHP reads but the certificate settings (in any letter case), in order, boiled down
// to 64 bits. Two texts with equal fingerprints give PHP the same settings (texts PHP reads
// otherwise collide about once in 2^64); where they differ, the configurations themselves tell
// which setting differs, and whether any does (FirstDifference).
class TSettingsDigest {
 public:
  void Add(const TPhpSection& section);
  void Add(const TPhpAssignment& assignment);
  bool operator==(const TSettingsDigest&) const = default;

  // True for an assignment the patch may change: a global one of a certificate setting's name,
  // ASCII case ignored.
  static bool IsPatched(const TPhpAssignment& assignment);

 private:
  void Mix(std::string_view bytes);
  void Mix(std::uint64_t number);

  std::uint64_t state_ = 0xcbf29ce484222325u;
};

}  // namespace velmora
