/*
 * Searches the outline's assignments for a multi-line value around an offset.
 */
#include "patch/reading_outline.h"

#include <algorithm>

namespace velmora {

bool TLinesInsideValues::InsideACertValue(std::size_t offset) const {
  return std::any_of(outline_.assignments.begin(), outline_.assignments.end(),
                     [offset](const TPhpReadingOutline::TAssignment& assignment) {
                       // Both bounds are strict, so the assignment's own first line is not inside.
                       return assignment.end != kNoOffset && assignment.line < offset &&
                              offset < assignment.end;
                     });
}

}  // namespace velmora
