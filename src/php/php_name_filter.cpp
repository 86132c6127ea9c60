/*
 * Keeps a lossy record of names that may wrongly say "maybe" but never misses a name that was
 * added. Add and MayHold derive the same three bits through BitsOf, and Has looks for each in the
 * list or, once it exists, in the filter. The switch from list to filter happens once and is not
 * undone.
 */
#include "php/php_name_filter.h"

#include <algorithm>
#include <cstring>

namespace velmora {
namespace {

// A hash of a name from its length and its first and last eight bytes: what the filter needs (two
// names alike there only make it say "maybe").
std::uint64_t NameHash(std::string_view name) {
  std::uint64_t head = 0;
  std::uint64_t tail = 0;
  if (name.size() >= 8) {
    // Head and tail overlap in names of 8 to 15 bytes; past 16 bytes the middle goes unread.
    std::memcpy(&head, name.data(), 8);
    std::memcpy(&tail, name.data() + name.size() - 8, 8);
  } else {
    for (char c : name) head = (head << 8) | static_cast<unsigned char>(c);
  }
  std::uint64_t hash =
      (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ name.size();
  hash ^= hash >> 29;
  return hash * 0xFF51AFD7ED558CCDull;
}

}  // namespace

TNameFilter::TNameBits TNameFilter::BitsOf(std::string_view name) {
  const std::uint64_t hash = NameHash(name);
  TNameBits bits;
  for (std::size_t i = 0; i < bits.size(); ++i) {
    bits[i] = static_cast<std::uint16_t>((hash >> (i * 16)) & 0x3FFF);
  }
  return bits;
}

void TNameFilter::Add(std::string_view name) {
  const TNameBits bits = BitsOf(name);
  // Eight names fill the 24 slots. A name added twice takes six, as duplicates are not looked for.
  if (!filter_ && fewBitCount_ + bits.size() <= fewBits_.size()) {
    for (const std::uint16_t bit : bits) fewBits_[fewBitCount_++] = bit;
    return;
  }
  if (!filter_) {
    filter_ = std::make_unique<std::array<std::uint64_t, 256>>();
    // The listed bits must move over, since Has no longer reads the list once filter_ is set.
    for (std::size_t i = 0; i < fewBitCount_; ++i) Set(fewBits_[i]);
  }
  for (const std::uint16_t bit : bits) Set(bit);
}

void TNameFilter::Set(std::uint16_t bit) { (*filter_)[bit >> 6] |= std::uint64_t{1} << (bit & 63); }

bool TNameFilter::Has(std::uint16_t bit) const {
  if (filter_) return ((*filter_)[bit >> 6] >> (bit & 63) & 1) != 0;
  const auto end = fewBits_.begin() + static_cast<std::ptrdiff_t>(fewBitCount_);
  return std::find(fewBits_.begin(), end, bit) != end;
}

bool TNameFilter::MayHold(std::string_view name) const {
  const TNameBits bits = BitsOf(name);
  return std::all_of(bits.begin(), bits.end(), [this](std::uint16_t bit) { return Has(bit); });
}

}  // namespace velmora
