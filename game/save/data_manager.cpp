#include "save/data_manager.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "fz/base64.h"
#include "fz/file_utils.h"
#include "fz/log.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "save/save_set.h"

DataManager* DataManager::share = nullptr;

namespace {

bool readOnlyStore = false;

const char* const DEFAULT_COINS = "MA==";  // encodeData("0")

std::string seasonFileName(int season) { return fz::stringFormat("season%d.b", season); }

std::string seasonPath(int season) {
    return fz::FileUtils::getInstance().getWritablePath() + seasonFileName(season);
}

std::vector<std::string> seasonFileNames() {
    std::vector<std::string> names;
    for (int season = 0; season < SEASON_FILE_COUNT; ++season) names.push_back(seasonFileName(season));
    return names;
}

// Files made by hand or by a shell redirection may end with a line feed;
// the scrambled text itself never holds white space.
std::string withoutSurroundingSpace(const std::string& text) {
    const char* const space = " \t\r\n";
    std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Files of the writable directory win over packaged files of the same name.
// The directory goes to the front once; repeating this for every level read
// must not grow the list.
void putWritablePathFirst() {
    fz::FileUtils& files = fz::FileUtils::getInstance();
    files.purgeCachedEntries();
    const std::string& writable = files.getWritablePath();
    std::vector<std::string> paths = files.getSearchPaths();
    if (!paths.empty() && paths.front() == writable) return;
    paths.erase(std::remove(paths.begin(), paths.end(), writable), paths.end());
    paths.insert(paths.begin(), writable);
    files.setSearchPaths(paths);
}

// The mirrored exchange of the scrambler; applying it twice gives the
// original back.
void exchangeCharacters(std::string& s) {
    const int n = static_cast<int>(s.size());
    if (n <= 4 || n / 2 == 2) return;
    for (int k = 0; k <= n / 2 - 3; ++k) std::swap(s[k], s[n - 4 - k]);
}

bool hasMemberOfType(const rapidjson::Value& object, const char* key, rapidjson::Type type) {
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.GetType() == type;
}

bool hasIntMember(const rapidjson::Value& object, const char* key) {
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsInt();
}

bool hasBoolMember(const rapidjson::Value& object, const char* key) {
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsBool();
}

bool isLevelDocument(const rapidjson::Value& doc) {
    if (!doc.IsArray() || doc.Size() != LEVELS_PER_SEASON) return false;
    for (const rapidjson::Value& record : doc.GetArray()) {
        if (!record.IsObject() || !hasIntMember(record, "st") || !hasIntMember(record, "sc")) return false;
    }
    return true;
}

bool isSettingsDocument(const rapidjson::Value& doc) {
    return doc.IsObject() && hasMemberOfType(doc, "coins", rapidjson::kStringType) &&
           hasIntMember(doc, "current_level") && hasIntMember(doc, "best_level") && hasBoolMember(doc, "sound") &&
           hasBoolMember(doc, "music");
}

bool hasExpectedShape(int season, const rapidjson::Value& doc) {
    return season == SETTINGS_FILE ? isSettingsDocument(doc) : isLevelDocument(doc);
}

std::string compactJson(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace

DataManager* DataManager::getInstance() {
    if (!share) {
        share = new DataManager();
        share->readOnly = readOnlyStore;
        share->loadData();
    }
    return share;
}

void DataManager::unload() {
    if (share) share->release();
    share = nullptr;
}

void DataManager::setReadOnly(bool readOnly) { readOnlyStore = readOnly; }

// ---- loading and saving ----

void DataManager::loadData() {
    putWritablePathFirst();
    damaged.clear();
    if (!readOnly) save_set::finishInterrupted(fz::FileUtils::getInstance().getWritablePath(), seasonFileNames());
    for (int season = 0; season < SEASON_FILE_COUNT; ++season) loadSeason(season);
}

void DataManager::loadSeason(int season) {
    seasonDirty[season] = false;
    const std::string& folder = fz::FileUtils::getInstance().getWritablePath();
    std::string path = readOnly ? save_set::currentPathOf(folder, seasonFileName(season)) : seasonPath(season);
    std::string text = withoutSurroundingSpace(fz::FileUtils::getInstance().getStringFromFile(path));
    if (text.empty()) {
        setSeasonDefaults(season);
        return;
    }
    if (text.size() > SEASON_FILE_LIMIT) return keepDamagedFileAside(season, "is over 1 MB");
    std::string json = decodeData(text);
    if (json.empty()) return keepDamagedFileAside(season, "does not unscramble");
    rapidjson::Document& doc = seasonDocs[season];
    // Iterative: deep nesting in a damaged file must not exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (doc.HasParseError()) return keepDamagedFileAside(season, "is not valid JSON");
    if (!hasExpectedShape(season, doc)) return keepDamagedFileAside(season, "has an unexpected layout");
}

void DataManager::setSeasonDefaults(int season) {
    rapidjson::Document& doc = seasonDocs[season];
    rapidjson::Document::AllocatorType& pool = doc.GetAllocator();
    if (season == SETTINGS_FILE) {
        doc.SetObject();
        doc.AddMember("coins", rapidjson::Value(DEFAULT_COINS, pool), pool);
        doc.AddMember("current_level", 0, pool);
        doc.AddMember("best_level", 0, pool);
        doc.AddMember("sound", true, pool);
        doc.AddMember("music", true, pool);
        return;
    }
    doc.SetArray();
    for (int record = 0; record < LEVELS_PER_SEASON; ++record) {
        rapidjson::Value entry(rapidjson::kObjectType);
        entry.AddMember("st", 0, pool);
        entry.AddMember("sc", 0, pool);
        doc.PushBack(entry, pool);
    }
}

// The player's file is never destroyed without trace: it moves beside its
// old name before the defaults take its place in memory.
void DataManager::keepDamagedFileAside(int season, const char* reason) {
    std::string path = seasonPath(season);
    std::string keptPath = path + ".damaged";
    std::string name = seasonFileName(season);
    damaged.push_back(name);
    if (readOnly) {
        fz::log("save file %s %s; left it where it is", name.c_str(), reason);
        setSeasonDefaults(season);
        return;
    }
    std::remove(keptPath.c_str());
    if (fz::FileUtils::getInstance().renameFile(path, keptPath)) {
        fz::log("save file %s %s; kept it as %s.damaged and using its defaults", name.c_str(), reason, name.c_str());
    } else {
        fz::log("save file %s %s and could not be kept aside; using its defaults", name.c_str(), reason);
    }
    setSeasonDefaults(season);
}

bool DataManager::saveData() {
    if (readOnly) return false;
    bool allWritten = true;
    for (int season = 0; season < SEASON_FILE_COUNT; ++season) {
        if (seasonDirty[season] && !writeSeason(season)) allWritten = false;
    }
    return allWritten;
}

bool DataManager::saveDataTogether() {
    if (readOnly) return false;
    std::vector<save_set::NamedText> changed;
    for (int season = 0; season < SEASON_FILE_COUNT; ++season) {
        if (seasonDirty[season]) changed.emplace_back(seasonFileName(season), seasonText(season));
    }
    if (changed.empty()) return true;
    if (save_set::writeTogether(fz::FileUtils::getInstance().getWritablePath(), changed)) return true;
    fz::log("could not write the save files together; none of them was changed");
    return false;
}

std::string DataManager::seasonText(int season) const {
    return encodeData(compactJson(seasonDocs[season]).c_str());
}

bool DataManager::writeSeason(int season) {
    std::string text = seasonText(season);
    if (fz::FileUtils::getInstance().writeStringToFile(text, seasonPath(season))) return true;
    fz::log("could not write save file %s; it will be tried again at the next save",
            seasonFileName(season).c_str());
    return false;
}

// ---- member access ----

rapidjson::Value* DataManager::levelRecord(int level) {
    if (level < 0 || level >= LEVEL_COUNT) return nullptr;
    rapidjson::Value& doc = seasonDocs[level / LEVELS_PER_SEASON];
    rapidjson::SizeType index = level % LEVELS_PER_SEASON;
    if (!doc.IsArray() || index >= doc.Size() || !doc[index].IsObject()) return nullptr;
    return &doc[index];
}

rapidjson::Value* DataManager::setting(const char* key) {
    rapidjson::Value& doc = seasonDocs[SETTINGS_FILE];
    if (!doc.IsObject()) return nullptr;
    auto it = doc.FindMember(key);
    return it == doc.MemberEnd() ? nullptr : &it->value;
}

void DataManager::setLevelMember(int level, const char* key, int value) {
    rapidjson::Value* record = levelRecord(level);
    if (!record) return;
    auto it = record->FindMember(key);
    if (it == record->MemberEnd()) return;
    it->value.SetInt(value);
    seasonDirty[level / LEVELS_PER_SEASON] = true;
}

int DataManager::getLevelMember(int level, const char* key) {
    rapidjson::Value* record = levelRecord(level);
    if (!record) return 0;
    auto it = record->FindMember(key);
    return it != record->MemberEnd() && it->value.IsInt() ? it->value.GetInt() : 0;
}

void DataManager::setLevelStar(int level, int star) { setLevelMember(level, "st", star); }
int DataManager::getLevelStar(int level) { return getLevelMember(level, "st"); }
void DataManager::setLevelScore(int level, int score) { setLevelMember(level, "sc", score); }
int DataManager::getLevelScore(int level) { return getLevelMember(level, "sc"); }

void DataManager::setCurrentLevel(int level) {
    if (rapidjson::Value* value = setting("current_level")) value->SetInt(level);
    seasonDirty[SETTINGS_FILE] = true;
}

int DataManager::getCurrentLevel() {
    rapidjson::Value* value = setting("current_level");
    return value && value->IsInt() ? value->GetInt() : 0;
}

void DataManager::setBestLevel(int level) {
    if (rapidjson::Value* value = setting("best_level")) value->SetInt(level);
    seasonDirty[SETTINGS_FILE] = true;
}

int DataManager::getBestLevel() {
    rapidjson::Value* value = setting("best_level");
    return value && value->IsInt() ? value->GetInt() : 0;
}

void DataManager::setSound(bool on) {
    if (rapidjson::Value* value = setting("sound")) value->SetBool(on);
    seasonDirty[SETTINGS_FILE] = true;
}

bool DataManager::getSound() {
    rapidjson::Value* value = setting("sound");
    return value && value->IsBool() ? value->GetBool() : true;
}

void DataManager::setMusic(bool on) {
    if (rapidjson::Value* value = setting("music")) value->SetBool(on);
    seasonDirty[SETTINGS_FILE] = true;
}

bool DataManager::getMusic() {
    rapidjson::Value* value = setting("music");
    return value && value->IsBool() ? value->GetBool() : true;
}

void DataManager::setMyCoins(int coins) {
    std::string scrambled = encodeData(fz::stringFormat("%d", coins).c_str());
    if (rapidjson::Value* value = setting("coins")) {
        value->SetString(scrambled.c_str(), static_cast<rapidjson::SizeType>(scrambled.size()),
                         seasonDocs[SETTINGS_FILE].GetAllocator());
    }
    seasonDirty[SETTINGS_FILE] = true;
}

int DataManager::getMyCoins() {
    rapidjson::Value* value = setting("coins");
    if (!value || !value->IsString()) return 0;
    return std::atoi(decodeData(value->GetString()).c_str());
}

void DataManager::addCoins(int delta) {
    const long long sum = static_cast<long long>(getMyCoins()) + delta;
    setMyCoins(static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX)));
}

// ---- scrambler ----

std::string DataManager::encodeData(const char* text) {
    std::string s = fz::base64Encode(text ? std::string(text) : std::string());
    exchangeCharacters(s);
    return s;
}

std::string DataManager::decodeData(std::string text) {
    exchangeCharacters(text);
    std::string plain;
    if (!fz::base64Decode(text, plain)) return std::string();
    return plain;
}

// ---- level texts ----

void DataManager::saveLevelData(int level, const char* text) {
    std::string path = fz::FileUtils::getInstance().getWritablePath() + fz::stringFormat("%d.b", level + 1);
    if (!fz::FileUtils::getInstance().writeStringToFile(encodeData(text), path)) fz::log("save file error.");
}

std::string DataManager::getLevelData(int level) {
    putWritablePathFirst();
    fz::FileUtils& files = fz::FileUtils::getInstance();
    std::string fullPath = files.fullPathForFilename(fz::stringFormat("levelsout/%d.b", level + 1));
    if (fullPath.empty()) return std::string();
    return decodeData(files.getStringFromFile(fullPath));
}
