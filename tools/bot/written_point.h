// Touches travel as text with two decimals in a recorded script; the bot
// touches, and predicts, at the very points the text gives back, so that a
// replay sees the same numbers.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "fz/types.h"

namespace bot {

inline float asWritten(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return std::strtof(text, nullptr);
}

inline fz::Vec2 asWritten(const fz::Vec2& p) { return fz::Vec2(asWritten(p.x), asWritten(p.y)); }

}  // namespace bot
