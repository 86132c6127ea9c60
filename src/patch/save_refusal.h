#pragma once
// When the save of the change is refused, and the words that tell the user why.

#include <cstddef>
#include <string>
#include <string_view>

#include "patch/text_reading.h"

namespace velmora {

// The texts a refusal's words point into. The old text is the one whose lines the user knows;
// the new one is made only where the words need it, as the check reads it in pieces and never
// holds it whole.
class TRefusalTexts {
 public:
  virtual ~TRefusalTexts() = default;
  // The text before the change, and the byte-order mark PHP meets ahead of it (and of the new).
  virtual std::string_view OldText() const = 0;
  virtual std::string_view Mark() const = 0;
  // The text after the change, the mark first.
  virtual std::string NewText() const = 0;
  // The offset in the old text of the line that line `number` (from 1) of the new text lays out;
  // kNoOffset for a line the change adds.
  virtual std::size_t OldLineOf(std::size_t number) const = 0;
};

// Why every version of PHP would not read the new text as wanted: both settings as `certValue`
// and every other setting as before, from readings `before` and `after` of the two texts. Empty
// when they all would. Where the model cannot tell what PHP reads, before the change or after it,
// or PHP would not start, the change is refused too: nothing unverified is saved. The words name
// the line to look at, and the versions where only some meet the cause.
std::string Refusal(const TTextReading& before, const TTextReading& after,
                    std::string_view certValue, const TRefusalTexts& texts);

}  // namespace velmora
