// Synthesised sound effects and the looping background music, written as
// WAV and encoded to OGG and MP3 with oggenc and lame.
#pragma once

#include <string>
#include <vector>

namespace sound {

// The names (under res/) of every sound that writeAll makes.
std::vector<std::string> names();

// Synthesises every sound and writes it under `resDir`, encoding in parallel.
// False, with `error` set, when a file cannot be written or an encoder fails.
bool writeAll(const std::string& resDir, const std::string& lame, const std::string& oggenc, std::string& error);

}  // namespace sound
