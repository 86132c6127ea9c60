#pragma once
// The global names a reading of php.ini has set so far, asked only whether a name may be one of
// them: a PATH/HOST header named like one makes PHP file the settings after it globally, which
// the model does not follow.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace velmora {

// Three bits of a 16 Kibit filter per name: with a thousand names set, a name that was not set
// finds all three of its bits about once in 600 times (the model then cannot tell, and says so).
// Every reading makes one and most set only a few names, so the bits of the first eight are kept
// as a list, which answers exactly as the filter would; the filter is made for a ninth.
class TNameFilter {
 public:
  void Add(std::string_view name);
  bool MayHold(std::string_view name) const;

 private:
  using TNameBits = std::array<std::uint16_t, 3>;
  static TNameBits BitsOf(std::string_view name);
  void Set(std::uint16_t bit);  // in the filter
  bool Has(std::uint16_t bit) const;

  std::array<std::uint16_t, 24> fewBits_;
  std::size_t fewBitCount_ = 0;
  std::unique_ptr<std::array<std::uint64_t, 256>> filter_;  // made past the list
};

}  // namespace velmora
