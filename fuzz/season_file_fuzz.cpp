// Arbitrary bytes as a season file. Whatever the data folder holds, the
// store must start without crashing, either take the file or keep it aside
// as damaged, and then save a change of it that the next start reads back.
//
// The first byte picks the season file (0..4) and the form: with bit 3
// clear the rest is scrambled first (so the JSON reader and the shape
// checks get the bytes), set it is the file as it lies on disk.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>

#include "fz/file_utils.h"
#include "fz/log.h"
#include "save/data_manager.h"

namespace {

std::string folder() {
    static std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "fizzlepop-season-fuzz-XXXXXX").string();
        if (!mkdtemp(&pattern[0])) std::abort();
        return pattern + "/";
    }();
    return path;
}

void clearFolder(int season) {
    std::string path = folder() + fz::stringFormat("season%d.b", season);
    std::remove(path.c_str());
    std::remove((path + ".damaged").c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fz::setLogSink([](const std::string&) {});
    fz::FileUtils::getInstance().setWritablePath(folder());
    const int season = data[0] % SEASON_FILE_COUNT;
    std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string content = (data[0] & 8) ? rest : DataManager::encodeData(rest.c_str());
    clearFolder(season);
    if (FILE* file = std::fopen((folder() + fz::stringFormat("season%d.b", season)).c_str(), "wb")) {
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
    }

    DataManager::resetForTests();
    DataManager* store = DataManager::getInstance();
    if (store->damagedFiles().size() > 1) std::abort();
    // A change of the planted file must be written and read back.
    if (season == SETTINGS_FILE) {
        store->setMyCoins(store->getMyCoins() == 7 ? 8 : 7);
    } else {
        store->setLevelStar(season * LEVELS_PER_SEASON, 2);
    }
    int coins = store->getMyCoins();
    if (!store->saveData()) std::abort();
    DataManager::resetForTests();
    store = DataManager::getInstance();
    if (!store->damagedFiles().empty()) std::abort();
    if (season == SETTINGS_FILE ? store->getMyCoins() != coins : store->getLevelStar(season * LEVELS_PER_SEASON) != 2)
        std::abort();
    DataManager::resetForTests();
    clearFolder(season);
    return 0;
}
