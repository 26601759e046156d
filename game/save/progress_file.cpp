/*
 * Carries the player's progress between the store and JSON text. The two writers, exportProgress
 * and describeSaveDocuments, read the store through its getters and build their text by hand. An
 * import goes the other way: the text is parsed, checked and gathered in a Progress apart from the
 * store, and the setters run after the last check has passed. The checking functions share one
 * error string, which the first failure fills before the rest are skipped.
 */
#include "save/progress_file.h"

#include <cstdint>
#include <vector>

#include "fz/log.h"
#include "rapidjson/document.h"
#include "rapidjson/error/en.h"
#include "save/data_manager.h"

namespace {

// An export holds a list of objects in an object.
constexpr int PROGRESS_FILE_NESTING = 3;

const char* boolText(bool value) { return value ? "true" : "false"; }

struct LevelProgress {
    int stars = 0;
    int score = 0;
};

// Holds an import while it is being checked. The list starts empty and grows entry by entry, so it
// has LEVEL_COUNT entries only once readLevels has returned true; after a failure it may be partly
// filled and must not be used.
struct Progress {
    std::vector<LevelProgress> levels;
    int coins = 0;
    int currentLevel = 0;
    int bestLevel = 0;
    bool sound = true;
    bool music = true;
};

// Reads one integer member and checks its range; records why not.
bool readInt(const rapidjson::Value& object, const char* key, int low, int high, int& out, std::string& error,
             const std::string& where = "") {
    auto it = object.FindMember(key);
    // The name as the player reads it in the message: "coins" for a member of the root, level 3
    // "stars" for one inside the list.
    std::string name = where.empty() ? std::string("\"") + key + "\"" : where + " \"" + key + "\"";
    if (it == object.MemberEnd()) {
        error = name + " is missing";
        return false;
    }
    // GetInt may only be called on a value that passes this test. 1.5, 3.0 and 2147483648 all fail
    // it, the last because it does not fit an int.
    if (!it->value.IsInt()) {
        error = name + " is not a whole number";
        return false;
    }
    // `out` is set before the range check, so after a failure it can hold a refused number;
    // callers must go by the result.
    out = it->value.GetInt();
    // Both ends are allowed. With INT32_MIN and INT32_MAX as limits nothing is refused here; the
    // version passes 1 and 1, so a 2 gives "is 2, outside 1..1".
    if (out < low || out > high) {
        error = name + fz::stringFormat(" is %d, outside %d..%d", out, low, high);
        return false;
    }
    return true;
}

bool readBool(const rapidjson::Value& object, const char* key, bool& out, std::string& error) {
    auto it = object.FindMember(key);
    // The end test comes first because the end iterator must not be dereferenced.
    if (it == object.MemberEnd() || !it->value.IsBool()) {
        error = std::string("\"") + key + "\" must be true or false";
        return false;
    }
    out = it->value.GetBool();
    return true;
}

bool readLevels(const rapidjson::Value& root, std::vector<LevelProgress>& levels, std::string& error) {
    auto it = root.FindMember("levels");
    // `root` must already be known to be an object, since FindMember needs one. The length has to
    // match exactly, 48 * 4 = 192, because importProgress indexes the list by level without a
    // further check.
    if (it == root.MemberEnd() || !it->value.IsArray() || it->value.Size() != LEVEL_COUNT) {
        error = fz::stringFormat("\"levels\" must be a list of %d levels", LEVEL_COUNT);
        return false;
    }
    for (rapidjson::SizeType i = 0; i < it->value.Size(); ++i) {
        const rapidjson::Value& entry = it->value[i];
        // Messages count levels from 1, so a fault in entry 0 is reported as "level 1".
        std::string where = fz::stringFormat("level %u", i + 1);
        // readInt looks members up, which is only allowed on an object.
        if (!entry.IsObject()) {
            error = where + " is not an object";
            return false;
        }
        LevelProgress level;
        if (!readInt(entry, "stars", INT32_MIN, INT32_MAX, level.stars, error, where) ||
            !readInt(entry, "score", INT32_MIN, INT32_MAX, level.score, error, where)) {
            return false;
        }
        levels.push_back(level);
    }
    return true;
}

// Every number the store can hold is taken: an export must always import
// back, and the store accepts any 32-bit value in its own files.
bool readProgress(const std::string& text, Progress& progress, std::string& error) {
    // Checked before parsing, so an oversized text costs no parse. A text of exactly the limit
    // still passes.
    if (text.size() > PROGRESS_FILE_LIMIT) {
        error = "the file is over 1 MB; an export is a few kilobytes";
        return false;
    }
    rapidjson::Document doc;
    // Iterative: deep nesting must not exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    // Text left over after the first JSON value counts as a parse error too, as does an empty
    // file.
    if (doc.HasParseError()) {
        error = fz::stringFormat("not valid JSON (%s at byte %zu)", rapidjson::GetParseError_En(doc.GetParseError()),
                                 doc.GetErrorOffset());
        return false;
    }
    // The limit of 3 is what an export uses: the root object, the list of levels, and one object
    // per level. Unknown members are ignored by the checks below, but one that nests deeper is
    // refused here.
    if (jsonNestsDeeperThan(doc, PROGRESS_FILE_NESTING)) {
        error = "it is nested deeper than an export ever is";
        return false;
    }
    if (!doc.IsObject()) {
        error = "the file must hold one JSON object";
        return false;
    }
    int version = 0;
    // The version is read before everything else, so a file of another version is refused for that
    // and not for a member it happens to lack.
    if (!readInt(doc, "version", PROGRESS_FILE_VERSION, PROGRESS_FILE_VERSION, version, error)) return false;
    return readLevels(doc, progress.levels, error) &&
           readInt(doc, "coins", INT32_MIN, INT32_MAX, progress.coins, error) &&
           readInt(doc, "current_level", INT32_MIN, INT32_MAX, progress.currentLevel, error) &&
           readInt(doc, "best_level", INT32_MIN, INT32_MAX, progress.bestLevel, error) &&
           readBool(doc, "sound", progress.sound, error) && readBool(doc, "music", progress.music, error);
}

}  // namespace

std::string exportProgress(DataManager& store) {
    std::string out = fz::stringFormat("{\n  \"version\": %d,\n  \"levels\": [\n", PROGRESS_FILE_VERSION);
    for (int level = 0; level < LEVEL_COUNT; ++level) {
        // JSON allows no comma after the last entry, so level 191 gets none.
        out += fz::stringFormat("    {\"stars\": %d, \"score\": %d}%s\n", store.getLevelStar(level),
                                store.getLevelScore(level), level + 1 < LEVEL_COUNT ? "," : "");
    }
    out += fz::stringFormat(
        "  ],\n  \"coins\": %d,\n  \"current_level\": %d,\n  \"best_level\": %d,\n  \"sound\": %s,\n"
        "  \"music\": %s\n}\n",
        store.getMyCoins(), store.getCurrentLevel(), store.getBestLevel(), boolText(store.getSound()),
        boolText(store.getMusic()));
    return out;
}

bool importProgress(DataManager& store, const std::string& text, std::string& error) {
    Progress progress;
    if (!readProgress(text, progress, error)) return false;
    for (int level = 0; level < LEVEL_COUNT; ++level) {
        store.setLevelStar(level, progress.levels[level].stars);
        store.setLevelScore(level, progress.levels[level].score);
    }
    store.setMyCoins(progress.coins);
    store.setCurrentLevel(progress.currentLevel);
    store.setBestLevel(progress.bestLevel);
    store.setSound(progress.sound);
    store.setMusic(progress.music);
    return true;
}

std::string describeSaveDocuments(DataManager& store) {
    std::string out = "{\n";
    for (int season = 0; season < SEASON_COUNT; ++season) {
        out += fz::stringFormat("  \"season%d.b\": [\n", season);
        for (int record = 0; record < LEVELS_PER_SEASON; ++record) {
            // Records count from 0 within each season while the store counts levels straight
            // through: season 2, record 5 is level 2 * 48 + 5 = 101.
            int level = season * LEVELS_PER_SEASON + record;
            out += fz::stringFormat("    {\"st\": %d, \"sc\": %d}%s\n", store.getLevelStar(level),
                                    store.getLevelScore(level), record + 1 < LEVELS_PER_SEASON ? "," : "");
        }
        out += "  ],\n";
    }
    out += fz::stringFormat(
        "  \"season%d.b\": {\n    \"coins\": %d,\n    \"current_level\": %d,\n    \"best_level\": %d,\n"
        "    \"sound\": %s,\n    \"music\": %s\n  }\n}\n",
        SETTINGS_FILE, store.getMyCoins(), store.getCurrentLevel(), store.getBestLevel(), boolText(store.getSound()),
        boolText(store.getMusic()));
    return out;
}
