#pragma once

namespace velmora {

// The tool's run: forms the paths, writes the six-line banner, patches php.ini. Raises only when
// standard output cannot be written.
void MainBody();

}  // namespace velmora
