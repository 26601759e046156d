// The phone's back key (Escape on the desktop): every screen goes back one
// screen, a pop-up closes, and the title ends the game.
#pragma once

#include <functional>

namespace fz {
class Node;
}

// `goBack` runs when the back key is pressed while `node` is the topmost of
// the visible nodes that listen for it; nothing beneath it hears the key.
void onBackKey(fz::Node* node, const std::function<void()>& goBack);
// A pop-up: the back key taps its button named "close", as a player would,
// or, when it has none that shows, runs `otherwise` (if given). Either way
// the screen under the pop-up does not hear it.
void closeOnBackKey(fz::Node* popup, const std::function<void()>& otherwise = nullptr);
// Ends the game, as the back key on the first screen of a phone does.
void quitGame();
