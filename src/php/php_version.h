#pragma once
// The versions of PHP whose reading of php.ini the model knows, and sets of them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// Every version the tool supports, oldest first.
enum class TPhpVersion : std::uint8_t { Php74, Php80, Php81, Php82, Php83, Php84, Php85 };
inline constexpr std::size_t kPhpVersionCount = 7;

// "7.4", "8.0", ...
std::string_view PhpVersionName(TPhpVersion version);

// A set of versions.
class TPhpVersions {
 public:
  constexpr TPhpVersions() = default;
  static constexpr TPhpVersions All() { return TPhpVersions((1u << kPhpVersionCount) - 1); }
  static constexpr TPhpVersions Only(TPhpVersion version) { return TPhpVersions(Bit(version)); }
  // `version` and every later one.
  static constexpr TPhpVersions From(TPhpVersion version) {
    return TPhpVersions(All().bits_ & ~(Bit(version) - 1));
  }
  // Every version before `version`.
  static constexpr TPhpVersions Before(TPhpVersion version) {
    return TPhpVersions(Bit(version) - 1);
  }

  constexpr bool Has(TPhpVersion version) const { return (bits_ & Bit(version)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr bool Contains(TPhpVersions other) const { return (other.bits_ & ~bits_) == 0; }
  constexpr TPhpVersions operator&(TPhpVersions other) const {
    return TPhpVersions(bits_ & other.bits_);
  }
  constexpr TPhpVersions operator|(TPhpVersions other) const {
    return TPhpVersions(bits_ | other.bits_);
  }
  constexpr TPhpVersions Without(TPhpVersions other) const {
    return TPhpVersions(bits_ & ~other.bits_);
  }
  constexpr bool operator==(const TPhpVersions&) const = default;

  // The versions as a sentence names them: "PHP 8.3", "PHP 7.4 and 8.0", "PHP 8.3 and later",
  // "PHP 8.2 and earlier", "PHP 8.0 to 8.2", "PHP 7.4, 8.1 and 8.3"; "PHP" for all of them.
  std::string Describe() const;
  // True when Describe() names more than one version, for the verb that follows.
  bool Plural() const;
  // Describe() and the verb that agrees with it: Say("stop", "stops").
  std::string Say(std::string_view plural, std::string_view singular) const;

 private:
  constexpr explicit TPhpVersions(unsigned bits) : bits_(bits) {}
  static constexpr unsigned Bit(TPhpVersion version) {
    return 1u << static_cast<unsigned>(version);
  }

  unsigned bits_ = 0;
};

}  // namespace velmora
