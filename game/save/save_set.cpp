#include "save/save_set.h"

#include <cstdio>
#include <sstream>

#include "fz/file_utils.h"

namespace save_set {

namespace {

const char* const kMarker = "import.pending";
const char* const kStagedSuffix = ".import";

fz::FileUtils& files() { return fz::FileUtils::getInstance(); }

// Only plain names of the folder itself: a marker is data and must not
// steer a rename elsewhere.
bool isPlainName(const std::string& name) {
    return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos;
}

std::vector<std::string> namesInMarker(const std::string& folder) {
    std::vector<std::string> names;
    std::istringstream lines(files().getStringFromFile(folder + kMarker));
    std::string name;
    while (std::getline(lines, name))
        if (isPlainName(name)) names.push_back(name);
    return names;
}

bool markerExists(const std::string& folder) { return files().isFileExist(folder + kMarker); }

void moveStagedIntoPlace(const std::string& folder, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        std::string staged = folder + name + kStagedSuffix;
        if (files().isFileExist(staged)) files().renameFile(staged, folder + name);
    }
    // The moves must be on disk before the marker that would redo them goes.
    files().syncDirectory(folder);
    std::remove((folder + kMarker).c_str());
    files().syncDirectory(folder);
}

}  // namespace

bool writeTogether(const std::string& folder, const std::vector<NamedText>& texts) {
    std::vector<std::string> names;
    for (const NamedText& file : texts) names.push_back(file.first);
    finishInterrupted(folder, names);
    std::string marker;
    bool staged = true;
    for (const NamedText& file : texts) {
        staged = staged && files().writeStringToFile(file.second, folder + file.first + kStagedSuffix);
        marker += file.first + "\n";
    }
    if (!staged || !files().writeStringToFile(marker, folder + kMarker)) {
        for (const NamedText& file : texts) std::remove((folder + file.first + kStagedSuffix).c_str());
        return false;
    }
    moveStagedIntoPlace(folder, names);
    files().purgeCachedEntries();
    return true;
}

void finishInterrupted(const std::string& folder, const std::vector<std::string>& names) {
    files().purgeCachedEntries();
    if (markerExists(folder)) {
        moveStagedIntoPlace(folder, namesInMarker(folder));
    } else {
        for (const std::string& name : names) std::remove((folder + name + kStagedSuffix).c_str());
    }
    files().purgeCachedEntries();
}

std::string currentPathOf(const std::string& folder, const std::string& name) {
    files().purgeCachedEntries();
    if (markerExists(folder)) {
        for (const std::string& listed : namesInMarker(folder)) {
            std::string staged = folder + name + kStagedSuffix;
            if (listed == name && files().isFileExist(staged)) return staged;
        }
    }
    return folder + name;
}

}  // namespace save_set
