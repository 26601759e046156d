// How the selection screens answer a tap on something still locked: the
// button shakes its padlock and a line says what opens it.
#pragma once

#include <string>

#include "fz/node.h"
#include "fz/types.h"

// The name of the line, so that a later tap replaces it rather than piling up.
constexpr const char* LOCKED_HINT_NAME = "lockedHint";

// Shakes `button` about `home` (its place when still) and shows `hint` on
// `screen` at `where` for a moment, with the refused-tap sound.
void answerLockedTap(fz::Node* screen, fz::Node* button, const fz::Vec2& home, const std::string& hint,
                     const fz::Vec2& where);
