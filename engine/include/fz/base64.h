// Base64 (RFC 4648 standard alphabet, '=' padding, no line breaks).
#pragma once

#include <string>

namespace fz {

std::string base64Encode(const std::string& bytes);
// False on a character outside the alphabet, bad padding or a length that is
// not a multiple of four; `out` is then empty.
bool base64Decode(const std::string& text, std::string& out);

}  // namespace fz
