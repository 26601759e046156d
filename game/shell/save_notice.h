// The on-screen line that tells the player progress could not be saved.
#pragma once

#include <string>

namespace fz {
class Node;
}

// From now on every save problem the store tells of shows as a notice.
void installSaveProblemNotice();

// Shows "Progress could not be saved: <problem>" along the top of the
// running scene for a few seconds; null when no scene runs yet.
fz::Node* showSaveProblemNotice(const std::string& problem);
