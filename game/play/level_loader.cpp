#include "play/level_loader.h"

#include <cstdio>
#include <vector>

#include "fz/file_utils.h"
#include "fz/log.h"
#include "save/data_manager.h"

namespace {

// Base64 makes four characters of every three bytes.
constexpr std::size_t kScrambledLimit = LEVEL_TEXT_LIMIT / 3 * 4 + 4;

struct LevelFileRead {
    LevelDescription level;
    std::string problem;  // empty when the file can be played
};

LevelFileRead readLevelFile(const std::string& path) {
    LevelFileRead read;
    if (path.empty()) {
        read.problem = "is missing";
        return read;
    }
    std::string content = fz::FileUtils::getInstance().getStringFromFile(path);
    if (content.empty()) {
        read.problem = "is empty";
    } else if (content.size() > kScrambledLimit) {
        read.problem = fz::stringFormat("is over %zu bytes", kScrambledLimit);
    } else {
        std::string text = DataManager::decodeData(content);
        if (text.empty()) {
            read.problem = "does not unscramble";
        } else {
            read.level = readLevelText(text);
            read.problem = read.level.damage;
        }
    }
    return read;
}

// The packaged file: the search paths without the writable directory.
std::string packagedPath(const std::string& name) {
    fz::FileUtils& files = fz::FileUtils::getInstance();
    const std::vector<std::string> all = files.getSearchPaths();
    std::vector<std::string> packaged;
    for (const std::string& path : all)
        if (path != files.getWritablePath()) packaged.push_back(path);
    files.setSearchPaths(packaged);
    std::string found = files.fullPathForFilename(name);
    files.setSearchPaths(all);
    return found;
}

void keepOverrideAside(int levelIndex, const std::string& path, const std::string& problem) {
    std::string kept = path + ".damaged";
    fz::FileUtils& files = fz::FileUtils::getInstance();
    int number = levelIndex + 1;
    std::string shown = path.substr(files.getWritablePath().size());
    const char* instead = shown.rfind("levelsout/", 0) == 0 ? "the packaged level" : "the level under it";
    // Neither step follows a link: a linked levelsout is refused.
    if (files.removeFile(kept) && files.renameFile(path, kept)) {
        fz::log("level %d: %s in the save folder %s; kept it as %s.damaged and playing %s", number, shown.c_str(),
                problem.c_str(), shown.c_str(), instead);
    } else {
        fz::log("level %d: %s in the save folder %s and could not be kept aside; playing %s", number, shown.c_str(),
                problem.c_str(), instead);
    }
}

}  // namespace

LevelToPlay loadLevelToPlay(int levelIndex) {
    fz::FileUtils& files = fz::FileUtils::getInstance();
    // A file kept aside or written since the last play must be seen as it is now.
    files.purgeCachedEntries();
    const std::string name = fz::stringFormat("levelsout/%d.b", levelIndex + 1);
    LevelToPlay result;
    // The editor's last save of the level comes first, then a level copied
    // into the save folder's levelsout/.
    for (const std::string& overridePath : {files.getWritablePath() + fz::stringFormat("%d.b", levelIndex + 1),
                                            files.getWritablePath() + name}) {
        if (!files.isFileExist(overridePath)) continue;
        LevelFileRead read = readLevelFile(overridePath);
        if (read.problem.empty()) {
            result.playable = true;
            result.level = read.level;
            return result;
        }
        keepOverrideAside(levelIndex, overridePath, read.problem);
    }
    LevelFileRead read = readLevelFile(packagedPath(name));
    if (!read.problem.empty()) {
        fz::log("level %d: no playable level file (levelsout/%d.b %s); back to the level selection", levelIndex + 1,
                levelIndex + 1, read.problem.c_str());
        return result;
    }
    result.playable = true;
    result.level = read.level;
    return result;
}
