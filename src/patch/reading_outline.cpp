#include "patch/reading_outline.h"

#include <algorithm>

namespace velmora {

bool TLinesInsideValues::Holds(std::size_t offset) {
  if (offset == kNoOffset) return false;
  while (nextKept_ < kept_.size() && kept_[nextKept_].end <= offset) ++nextKept_;
  if (nextKept_ < kept_.size() && kept_[nextKept_].begin < offset) return true;
  return std::any_of(outline_.assignments.begin(), outline_.assignments.end(),
                     [offset](const TPhpReadingOutline::TAssignment& assignment) {
                       return assignment.end != kNoOffset && assignment.line < offset &&
                              offset < assignment.end;
                     });
}

}  // namespace velmora
