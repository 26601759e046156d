// Several files of one folder replaced as one change. Each new file is
// first written and synced under a staged name, then a small marker naming
// them is written; from that moment the change counts as made, and moving
// the staged files over their targets only finishes it. Whoever finds the
// marker (the next save or load, after a kill or a failed move) finishes
// it; staged files without a marker are the remains of a change that never
// counted, and go.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace save_set {

using NamedText = std::pair<std::string, std::string>;  // file name in the folder, content

// `folder` ends with '/'. False, with `problem` naming the file, when the
// change could not be made or not finished. Before the marker the old
// files are then all still in place; after it the marker stays, and the
// next call here or to finishInterrupted completes the change.
bool writeTogether(const std::string& folder, const std::vector<NamedText>& files, std::string& problem);

// Finishes a change interrupted after its marker, or clears the staged
// copies of `names` left by one interrupted before it. False, with
// `problem`, when a move failed (the marker then stays).
bool finishInterrupted(const std::string& folder, const std::vector<std::string>& names, std::string& problem);

// Where the current content of `name` is for a reader that must not move
// files: its staged copy while a marker names it, else the file itself.
std::string currentPathOf(const std::string& folder, const std::string& name);

}  // namespace save_set
