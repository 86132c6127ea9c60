/*
 * Turns sets of versions into words. Describe gathers the names in the set, oldest first, with
 * their first and last index, then tries the range wordings before it falls back to a list. Say
 * adds one of two verb forms, picked by Plural.
 */
#include "php/php_version.h"

#include <array>
#include <vector>

namespace velmora {
namespace {

// Indexed by the value of TPhpVersion, so the order must match the enum.
constexpr std::array<std::string_view, kPhpVersionCount> kNames = {"7.4", "8.0", "8.1", "8.2",
                                                                   "8.3", "8.4", "8.5"};

}  // namespace

std::string_view PhpVersionName(TPhpVersion version) {
  return kNames[static_cast<std::size_t>(version)];
}

std::string TPhpVersions::Describe() const {
  if (*this == All()) return "PHP";
  std::vector<std::string_view> names;
  std::size_t first = kPhpVersionCount;
  std::size_t last = 0;
  for (std::size_t i = 0; i < kPhpVersionCount; ++i) {
    if (!Has(static_cast<TPhpVersion>(i))) continue;
    names.push_back(kNames[i]);
    first = std::min(first, i);
    last = i;
  }
  std::string text = "PHP ";
  if (names.empty()) return text;
  // 8.0 to 8.2 spans 3 - 1 + 1 = 3 for 3 names, so there is no gap; 7.4, 8.1 and 8.3 span 5 for 3.
  const bool range = last - first + 1 == names.size();
  if (range && names.size() >= 2 && last == kPhpVersionCount - 1) {
    return text.append(names.front()).append(" and later");
  }
  if (range && names.size() >= 3 && first == 0)
    return text.append(names.back()).append(" and earlier");
  if (range && names.size() >= 3)
    return text.append(names.front()).append(" to ").append(names.back());
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text.append(i + 1 == names.size() ? " and " : ", ");
    text.append(names[i]);
  }
  return text;
}

std::string TPhpVersions::Say(std::string_view plural, std::string_view singular) const {
  return Describe() + " " + std::string(Plural() ? plural : singular);
}

bool TPhpVersions::Plural() const {
  unsigned count = 0;
  // Each step clears the lowest set bit: 101 becomes 100, then 0, a count of 2.
  for (unsigned bits = bits_; bits != 0; bits &= bits - 1) ++count;
  return count != 1;
}

}  // namespace velmora
