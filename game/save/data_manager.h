// The save store: everything the game remembers between runs, held as five
// JSON documents that mirror the five season files of the writable directory.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fz/ref.h"
#include "rapidjson/document.h"

constexpr int LEVELS_PER_SEASON = 48;
constexpr int SEASON_COUNT = 4;
constexpr int LEVEL_COUNT = LEVELS_PER_SEASON * SEASON_COUNT;
constexpr int MAX_LEVEL_STARS = 3;
// Files 0..3 hold level records, file 4 the settings.
constexpr int SEASON_FILE_COUNT = SEASON_COUNT + 1;
constexpr int SETTINGS_FILE = SEASON_COUNT;
// A season file longer than this is damaged: a full one is a few kilobytes.
constexpr std::size_t SEASON_FILE_LIMIT = 1024 * 1024;
// The store writes arrays of objects at most: anything nested deeper in a
// season file was not written by it.
constexpr int SEASON_FILE_NESTING = 2;

// The store keeps any integer an import gave it (see docs/SAVES.md); the
// screens show and navigate by these, which name a level that exists and a
// star count that has a picture.
inline int levelInRange(int level) { return level < 0 ? 0 : level >= LEVEL_COUNT ? LEVEL_COUNT - 1 : level; }
// Whether `root` holds arrays or objects more than `limit` levels deep
// (found without recursion, however deep it goes).
bool jsonNestsDeeperThan(const rapidjson::Value& root, int limit);

inline int starsInRange(int stars) { return stars < 0 ? 0 : stars > MAX_LEVEL_STARS ? MAX_LEVEL_STARS : stars; }

class DataManager : public fz::Ref {
public:
    static DataManager* share;
    // Creates and loads the store on the first call; it then lives for the run.
    static DataManager* getInstance();
    // Forgets the store so the next getInstance loads the files again, as a
    // new run of the program would (RunState::reset does this for a run).
    static void unload();
    // The same, for tests that restart the store in the middle of a run.
    static void resetForTests() { unload(); }
    // Before the first getInstance: the store then never renames, moves or
    // writes a file (for commands that only read). A damaged file is
    // reported and left where it is, and an unfinished import is read as
    // if it had been finished.
    static void setReadOnly(bool readOnly);

    void loadData();
    // Writes every changed file, all of them as one change: after a kill at
    // any moment the next load finds either all the old files or all the
    // new ones. False when they could not be written; they stay marked and
    // in memory, so the next save tries again.
    bool saveData();
    // The season files found damaged by the load, by name.
    const std::vector<std::string>& damagedFiles() const { return damaged; }
    // Told, with the reason in words, when progress cannot be saved: once,
    // and again only after a save has succeeded meanwhile. A problem found
    // before the listener was set is told when it is set.
    using SaveProblemListener = std::function<void(const std::string& problem)>;
    void setSaveProblemListener(SaveProblemListener listener);
    // The decimal text of a balance, saturated at the ends of an int; false
    // when the text is no whole number.
    static bool readCoinsText(const std::string& text, int& coins);

    void setLevelStar(int level, int star);
    int getLevelStar(int level);
    void setLevelScore(int level, int score);
    int getLevelScore(int level);
    void setCurrentLevel(int level);
    int getCurrentLevel();
    void setBestLevel(int level);
    int getBestLevel();
    void setSound(bool on);
    bool getSound();
    void setMusic(bool on);
    bool getMusic();
    void setMyCoins(int coins);
    int getMyCoins();
    // Saturates at the ends of an int rather than wrapping.
    void addCoins(int delta);

    // The game's text scrambler: Base64, then a mirrored exchange of the
    // leading characters. decodeData is its inverse; text it cannot read
    // gives the empty string.
    static std::string encodeData(const char* text);
    static std::string decodeData(std::string text);

    // An editor level text, written as "<level + 1>.b" in the writable directory.
    void saveLevelData(int level, const char* text);
    // The decoded text of the editor's "<level + 1>.b" when there is one,
    // else of "levelsout/<level + 1>.b", a copy in the writable directory
    // winning over the packaged one.
    std::string getLevelData(int level);

    rapidjson::Document seasonDocs[SEASON_FILE_COUNT];
    bool seasonDirty[SEASON_FILE_COUNT] = {false, false, false, false, false};

private:
    DataManager() = default;
    rapidjson::Value* levelRecord(int level);
    rapidjson::Value* setting(const char* key);
    void setLevelMember(int level, const char* key, int value);
    int getLevelMember(int level, const char* key);
    void loadSeason(int season);
    void setSeasonDefaults(int season);
    void keepDamagedFileAside(int season, const std::string& reason);
    void keepNonFilesAside();
    void removeStrayTemporaries();
    bool writeChangedFiles(std::string& problem);
    std::string seasonText(int season) const;
    void reportSaveProblem(const std::string& problem);

    bool readOnly = false;
    // False while a change of the save set could not be finished: reads
    // then take its staged files.
    bool changeFinished = true;
    std::vector<std::string> damaged;
    SaveProblemListener saveProblemListener;
    std::string untoldProblem;
    bool problemTold = false;
};
