/*
 * Replaces a group of files by staging copies, writing a marker and renaming. The state of a
 * change lives on disk, not in memory: whether the marker exists decides if finishInterrupted
 * completes the moves or clears the copies. writeTogether settles any earlier change that way
 * before staging its own, and both end in moveStagedIntoPlace, so a resumed change takes the same
 * steps as a fresh one.
 */
#include "save/save_set.h"

#include <sstream>

#include "fz/file_utils.h"

namespace save_set {

namespace {

const char* const kMarker = "import.pending";
const char* const kStagedSuffix = ".import";
// A marker names at most the five season files; anything longer is not ours.
constexpr std::size_t kMarkerLimit = 4096;

fz::FileUtils& files() { return fz::FileUtils::getInstance(); }

// Only plain names of the folder itself: a marker is data and must not
// steer a rename elsewhere.
bool isPlainName(const std::string& name) {
    // "season0.b" passes; an empty name, "..", ".hidden" and "a/b" do not.
    return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos;
}

std::vector<std::string> namesInMarker(const std::string& folder) {
    std::vector<std::string> names;
    std::istringstream lines(files().readRegularFile(folder + kMarker, kMarkerLimit).content);
    std::string name;
    // One name stands on each line. A name that is not plain is skipped without failing the rest.
    while (std::getline(lines, name))
        if (isPlainName(name)) names.push_back(name);
    return names;
}

bool markerExists(const std::string& folder) { return files().exists(folder + kMarker); }

// Gives false in every case, so a caller can record the problem and return in one statement. Call
// it right after the operation that failed, before another file operation can replace the last
// problem.
bool failed(std::string& problem, const std::string& name) {
    problem = name + ": " + files().lastProblem();
    return false;
}

bool moveStagedIntoPlace(const std::string& folder, const std::vector<std::string>& names, std::string& problem) {
    for (const std::string& name : names) {
        std::string staged = folder + name + kStagedSuffix;
        // A missing staged copy counts as already moved. If a run ended after the first of three
        // renames, the next pass skips that file and moves the other two.
        if (files().exists(staged) && !files().renameFile(staged, folder + name)) return failed(problem, name);
    }
    // The moves must be on disk before the marker that would redo them goes.
    if (!files().syncDirectory(folder)) return failed(problem, folder);
    if (!files().removeFile(folder + kMarker)) return failed(problem, kMarker);
    // Not durable yet at worst: a marker that comes back redoes no move.
    files().syncDirectory(folder);
    return true;
}

void removeStaged(const std::string& folder, const std::vector<std::string>& names) {
    for (const std::string& name : names) files().removeFile(folder + name + kStagedSuffix);
}

}  // namespace

bool writeTogether(const std::string& folder, const std::vector<NamedText>& texts, std::string& problem) {
    std::vector<std::string> names;
    for (const NamedText& file : texts) names.push_back(file.first);
    // Has to come before staging: with an old marker still present, new staged copies would be
    // taken for part of the old change.
    if (!finishInterrupted(folder, names, problem)) return false;
    std::string marker;
    for (const NamedText& file : texts) {
        // Until the marker is written the targets are untouched, so a failure here is undone by
        // removing the staged copies, including names not reached yet.
        if (!files().writeStringToFile(file.second, folder + file.first + kStagedSuffix)) {
            failed(problem, file.first);
            removeStaged(folder, names);
            return false;
        }
        marker += file.first + "\n";
    }
    if (!files().writeStringToFile(marker, folder + kMarker)) {
        failed(problem, kMarker);
        removeStaged(folder, names);
        return false;
    }
    bool moved = moveStagedIntoPlace(folder, names, problem);
    files().purgeCachedEntries();
    return moved;
}

bool finishInterrupted(const std::string& folder, const std::vector<std::string>& names, std::string& problem) {
    files().purgeCachedEntries();
    bool finished = true;
    if (markerExists(folder)) {
        // The marker's own list is used, not `names`, because the interrupted change may have
        // covered other files than the caller's.
        finished = moveStagedIntoPlace(folder, namesInMarker(folder), problem);
    } else {
        removeStaged(folder, names);
    }
    files().purgeCachedEntries();
    return finished;
}

std::string currentPathOf(const std::string& folder, const std::string& name) {
    files().purgeCachedEntries();
    if (markerExists(folder)) {
        for (const std::string& listed : namesInMarker(folder)) {
            std::string staged = folder + name + kStagedSuffix;
            // Once a file has been moved its staged copy is gone and the target holds the new
            // content, so the search falls through to the plain path even while the marker lists
            // it.
            if (listed == name && files().isPlainFile(staged)) return staged;
        }
    }
    return folder + name;
}

}  // namespace save_set
