// The particle descriptions of the game in the engine's particle format
// (docs/PARTICLES.md).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace particles {

// (file name under res/, plist text)
std::vector<std::pair<std::string, std::string>> descriptions();

}  // namespace particles
