/*
 * Keeps the player's progress, settings and coins as JSON documents in memory, one per season
 * file, backed by scrambled files in the writable directory. The first getInstance() loads them:
 * an interrupted change is finished, then each file is unscrambled, parsed and checked, and
 * defaults replace one that fails. Getters and setters work on the documents alone; setters mark
 * the file in seasonDirty, and saveData() writes marked files, one directly or several through
 * save_set. The editor's level texts share the scrambler but bypass the documents.
 */
#include "save/data_manager.h"

#include <algorithm>
#include <climits>
#include <cstdio>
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

// Copied into the store when getInstance() creates it, so setReadOnly() has no effect on a store
// that already exists; call it before the first getInstance() or after unload().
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
    // Text of white space alone becomes empty, which loadSeason() treats like a missing file:
    // defaults, with nothing set aside.
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Files of the writable directory win over packaged files of the same name.
// The directory goes to the front once; repeating this for every level read
// must not grow the list.
void putWritablePathFirst() {
    fz::FileUtils& files = fz::FileUtils::getInstance();
    // Done before the early return below, so cached lookups are dropped on every call, even when
    // the list is already in order.
    files.purgeCachedEntries();
    const std::string& writable = files.getWritablePath();
    std::vector<std::string> paths = files.getSearchPaths();
    if (!paths.empty() && paths.front() == writable) return;
    // An entry further back is taken out before the directory is put in front, so it is never
    // listed twice.
    paths.erase(std::remove(paths.begin(), paths.end(), writable), paths.end());
    paths.insert(paths.begin(), writable);
    files.setSearchPaths(paths);
}

// The mirrored exchange of the scrambler; applying it twice gives the
// original back.
void exchangeCharacters(std::string& s) {
    // Swaps pairs around the middle and leaves the last three characters alone, so base64 padding
    // stays at the end: "ABCDEFGH" becomes "EDCBAFGH". Texts of up to five characters are
    // unchanged. No position belongs to two pairs, which is why a second pass restores the text.
    const int n = static_cast<int>(s.size());
    if (n <= 4 || n / 2 == 2) return;
    for (int k = 0; k <= n / 2 - 3; ++k) std::swap(s[k], s[n - 4 - k]);
}

// Numbers beyond an int (a file edited by hand) are read at the ends of
// the range, as the store holds them.
bool intoIntRange(rapidjson::Value& value) {
    // Changes the value in place: 3000000000 becomes INT_MAX and -3000000000 becomes INT_MIN.
    // Fractions and numbers too large for 64 bits are held as doubles and refused, which makes the
    // whole file count as damaged.
    if (value.IsInt()) return true;
    if (value.IsInt64()) {
        value.SetInt(value.GetInt64() < 0 ? INT_MIN : INT_MAX);
        return true;
    }
    if (value.IsUint64()) {
        value.SetInt(INT_MAX);
        return true;
    }
    return false;
}

// Takes the object non-const because the check also narrows the number. After a passed check the
// setters and getters can rely on IsInt() for these members.
bool hasIntMember(rapidjson::Value& object, const char* key) {
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && intoIntRange(it->value);
}

bool hasBoolMember(const rapidjson::Value& object, const char* key) {
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsBool();
}

// The text must unscramble to a number as well as be a string. Text that does not unscramble comes
// back empty, and readCoinsText() refuses that.
bool hasCoinsMember(const rapidjson::Value& object) {
    auto it = object.FindMember("coins");
    int coins = 0;
    return it != object.MemberEnd() && it->value.IsString() &&
           DataManager::readCoinsText(DataManager::decodeData(it->value.GetString()), coins);
}

bool isLevelDocument(rapidjson::Value& doc) {
    // The number of records must match exactly: levelRecord() finds a level by its position, so a
    // shorter or longer list is not accepted.
    if (!doc.IsArray() || doc.Size() != LEVELS_PER_SEASON) return false;
    for (rapidjson::Value& record : doc.GetArray()) {
        if (!record.IsObject() || !hasIntMember(record, "st") || !hasIntMember(record, "sc")) return false;
    }
    return true;
}

bool isSettingsDocument(rapidjson::Value& doc) {
    return doc.IsObject() && hasCoinsMember(doc) && hasIntMember(doc, "current_level") &&
           hasIntMember(doc, "best_level") && hasBoolMember(doc, "sound") && hasBoolMember(doc, "music");
}

bool hasExpectedShape(int season, rapidjson::Value& doc) {
    return season == SETTINGS_FILE ? isSettingsDocument(doc) : isLevelDocument(doc);
}

// The writer recurses, so it only ever gets the shallow documents of the
// store; empty for anything else.
std::string compactJson(const rapidjson::Value& value) {
    // The depth is checked before the writer starts, since its recursion could not be stopped
    // halfway.
    if (jsonNestsDeeperThan(value, SEASON_FILE_NESTING)) return std::string();
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Files this store writes, and so whose temporaries are ours.
bool isOurFileName(const std::string& name) {
    if (name == "import.pending") return true;
    for (int season = 0; season < SEASON_FILE_COUNT; ++season) {
        if (name == seasonFileName(season) || name == seasonFileName(season) + ".import") return true;
    }
    // The editor's level texts, "N.b".
    std::size_t digits = name.find_first_not_of("0123456789");
    // "12.b" passes; ".b" has no digits, "12" has no ending and "12.bak" has the wrong one.
    return digits > 0 && digits != std::string::npos && name.substr(digits) == ".b";
}

}  // namespace

// Counts arrays and objects, not the plain values in them: "[{}]" has depth 2, so it is too deep
// for a limit of 1 but not for 2. An explicit stack replaces recursion, so the check itself
// survives any depth.
bool jsonNestsDeeperThan(const rapidjson::Value& root, int limit) {
    std::vector<std::pair<const rapidjson::Value*, int>> open{{&root, 0}};
    while (!open.empty()) {
        // Taken as a copy, because a reference into the vector would dangle after pop_back().
        auto [value, depth] = open.back();
        open.pop_back();
        if (!value->IsArray() && !value->IsObject()) continue;
        if (depth + 1 > limit) return true;
        if (value->IsArray()) {
            for (const rapidjson::Value& element : value->GetArray()) open.emplace_back(&element, depth + 1);
        } else {
            for (const auto& member : value->GetObject()) open.emplace_back(&member.value, depth + 1);
        }
    }
    return false;
}

DataManager* DataManager::getInstance() {
    if (!share) {
        share = new DataManager();
        // Must be set before loadData(), which moves, finishes and removes files unless the store
        // is read-only.
        share->readOnly = readOnlyStore;
        share->loadData();
    }
    return share;
}

void DataManager::unload() {
    if (share) share->release();
    // Cleared so that the next getInstance() builds a new store and reads the files again.
    share = nullptr;
}

void DataManager::setReadOnly(bool readOnly) { readOnlyStore = readOnly; }

// ---- loading and saving ----

void DataManager::loadData() {
    putWritablePathFirst();
    damaged.clear();
    // Assumed until finishInterrupted() says otherwise. A read-only store never asks; loadSeason()
    // reads it through currentPathOf() instead.
    changeFinished = true;
    if (!readOnly) {
        // The order matters: whatever is not a file leaves the season paths before the interrupted
        // change is finished onto them, and the seasons are read only after that.
        removeStrayTemporaries();
        keepNonFilesAside();
        std::string problem;
        changeFinished = save_set::finishInterrupted(fz::FileUtils::getInstance().getWritablePath(),
                                                     seasonFileNames(), problem);
        if (!changeFinished) {
            fz::log("the last change of the save files could not be finished (%s); reading it from its staged files",
                    problem.c_str());
            reportSaveProblem(problem);
        }
    }
    for (int season = 0; season < SEASON_FILE_COUNT; ++season) loadSeason(season);
}

// Temporaries of writes killed before their rename; only while this program
// holds the folder's lock, so that no other one is still writing them.
void DataManager::removeStrayTemporaries() {
    fz::FileUtils& files = fz::FileUtils::getInstance();
    if (!files.holdsWritableLock()) return;
    int removed = files.removeStrayTemporaries(files.getWritablePath(), isOurFileName);
    if (removed > 0) fz::log("removed %d temporary save file(s) left by an interrupted write", removed);
}

// A folder, FIFO, socket or link where a season file should be would block
// every later save of that file: it goes aside like a damaged file.
void DataManager::keepNonFilesAside() {
    fz::FileUtils& files = fz::FileUtils::getInstance();
    for (int season = 0; season < SEASON_FILE_COUNT; ++season) {
        std::string path = seasonPath(season);
        if (!files.exists(path) || files.isPlainFile(path)) continue;
        // The read with a limit of 0 serves only to get the wording of the problem for the log.
        keepDamagedFileAside(season, files.isLink(path) ? "is a link" : files.readRegularFile(path, 0).problem);
    }
}

void DataManager::loadSeason(int season) {
    // A season filled with defaults stays unmarked too, so loading alone gives saveData() nothing
    // to write.
    seasonDirty[season] = false;
    const std::string& folder = fz::FileUtils::getInstance().getWritablePath();
    // In both cases a change may still lie in its staged files, so the path comes from save_set
    // and not straight from the season's name.
    bool staged = readOnly || !changeFinished;
    std::string path = staged ? save_set::currentPathOf(folder, seasonFileName(season)) : seasonPath(season);
    fz::FileRead read = fz::FileUtils::getInstance().readRegularFile(path, SEASON_FILE_LIMIT);
    if (read.outcome == fz::ReadOutcome::TOO_LARGE) return keepDamagedFileAside(season, "is over 1 MB");
    // A missing file is no damage: it goes on to the empty text below and gets the defaults.
    if (read.outcome != fz::ReadOutcome::OK && read.outcome != fz::ReadOutcome::MISSING)
        return keepDamagedFileAside(season, read.problem);
    std::string text = withoutSurroundingSpace(read.content);
    if (text.empty()) {
        setSeasonDefaults(season);
        return;
    }
    std::string json = decodeData(text);
    if (json.empty()) return keepDamagedFileAside(season, "does not unscramble");
    rapidjson::Document& doc = seasonDocs[season];
    // Iterative: deep nesting in a damaged file must not exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (doc.HasParseError()) return keepDamagedFileAside(season, "is not valid JSON");
    if (jsonNestsDeeperThan(doc, SEASON_FILE_NESTING)) return keepDamagedFileAside(season, "is nested too deeply");
    // This check also narrows oversized numbers in the document, so it has to be the last step on
    // the parsed data.
    if (!hasExpectedShape(season, doc)) return keepDamagedFileAside(season, "has an unexpected layout");
}
void DataManager::setSeasonDefaults(int season) {
    rapidjson::Document& doc = seasonDocs[season];
    rapidjson::Document::AllocatorType& pool = doc.GetAllocator();
    if (season == SETTINGS_FILE) {
        doc.SetObject();
        // The pool gives the document its own copy of the text. These members are the ones
        // isSettingsDocument() demands, so a new setting has to be added in both places.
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
void DataManager::keepDamagedFileAside(int season, const std::string& reason) {
    fz::FileUtils& files = fz::FileUtils::getInstance();
    std::string path = seasonPath(season);
    std::string name = seasonFileName(season);
    // Comes first, so that every return below leaves a usable document, even when the file cannot
    // be moved.
    setSeasonDefaults(season);
    // One load can arrive here twice for a season, from keepNonFilesAside() and then from
    // loadSeason(); only the first time moves and logs.
    if (std::find(damaged.begin(), damaged.end(), name) != damaged.end()) return;
    damaged.push_back(name);
    if (readOnly) {
        fz::log("save file %s %s; left it where it is", name.c_str(), reason.c_str());
        return;
    }
    // A .damaged file from an earlier time is removed to make room, so at most one is kept per
    // season.
    if (files.removeFile(path + ".damaged") && files.renameFile(path, path + ".damaged")) {
        fz::log("save file %s %s; kept it as %s.damaged and using its defaults", name.c_str(), reason.c_str(),
                name.c_str());
        return;
    }
    fz::log("save file %s %s and could not be kept aside (%s); using its defaults", name.c_str(), reason.c_str(),
            files.lastProblem().c_str());
    // The player is told only when something other than a plain file stays in the way, as that
    // would block later saves too.
    if (!files.isPlainFile(path) && files.exists(path))
        reportSaveProblem(name + " " + reason + " and cannot be moved aside");
}

bool DataManager::saveData() {
    if (readOnly) return false;
    std::string problem;
    if (writeChangedFiles(problem)) {
        // A success ends the series of failures, so the next failure is reported to the player
        // again.
        problemTold = false;
        return true;
    }
    fz::log("could not write the save files (%s); they will be tried again at the next save", problem.c_str());
    reportSaveProblem(problem);
    return false;
}

bool DataManager::writeChangedFiles(std::string& problem) {
    fz::FileUtils& files = fz::FileUtils::getInstance();
    const std::string& folder = files.getWritablePath();
    std::vector<save_set::NamedText> changed;
    int onlySeason = -1;
    for (int season = 0; season < SEASON_FILE_COUNT; ++season) {
        if (!seasonDirty[season]) continue;
        std::string text = seasonText(season);
        // All texts are made before the first write, so a document that cannot be written stops
        // the save with the disk untouched.
        if (text.empty()) {
            problem = seasonFileName(season) + ": the document cannot be written";
            return false;
        }
        changed.emplace_back(seasonFileName(season), text);
        onlySeason = season;
    }
    // An unfinished change goes first: a single rename must not overtake it.
    if (!changeFinished) changeFinished = save_set::finishInterrupted(folder, seasonFileNames(), problem);
    // With nothing marked, the result is whether the earlier change is finished; that is true in
    // the usual case.
    if (!changeFinished || changed.empty()) return changeFinished;
    if (changed.size() == 1) {
        if (files.writeStringToFile(changed[0].second, seasonPath(onlySeason))) return true;
        problem = changed[0].first + ": " + files.lastProblem();
        return false;
    }
    // A false result is remembered in changeFinished, and the next save then calls
    // finishInterrupted() before writing anything.
    changeFinished = save_set::writeTogether(folder, changed, problem);
    return changeFinished;
}

void DataManager::setSaveProblemListener(SaveProblemListener listener) {
    saveProblemListener = std::move(listener);
    // Loading can meet a problem before any listener is set. It was kept in untoldProblem and is
    // handed over now, once.
    if (saveProblemListener && !untoldProblem.empty()) {
        saveProblemListener(untoldProblem);
        untoldProblem.clear();
    }
}

void DataManager::reportSaveProblem(const std::string& problem) {
    // One message per series of failures: a disk that stays full does not raise a new one at every
    // save. saveData() lifts this after a success.
    if (problemTold) return;
    problemTold = true;
    if (saveProblemListener) {
        saveProblemListener(problem);
    } else {
        untoldProblem = problem;
    }
}

std::string DataManager::seasonText(int season) const {
    // An empty result stands for a document nested too deeply, and writeChangedFiles() takes it as
    // a failure.
    std::string json = compactJson(seasonDocs[season]);
    return json.empty() ? json : encodeData(json.c_str());
}

// ---- member access ----

rapidjson::Value* DataManager::levelRecord(int level) {
    // Levels count from 0 across all seasons; the quotient picks the document and the remainder
    // the record. If a season had 10 levels, level 23 would be record 3 of document 2. The pointer
    // is null outside the range and belongs to the document, so use it at once.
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
    // Only members that exist are changed, and the season is marked only after a real change; a
    // wrong level or key does nothing.
    if (it == record->MemberEnd()) return;
    it->value.SetInt(value);
    seasonDirty[level / LEVELS_PER_SEASON] = true;
}

int DataManager::getLevelMember(int level, const char* key) {
    rapidjson::Value* record = levelRecord(level);
    if (!record) return 0;
    auto it = record->FindMember(key);
    // An unknown level, a missing member and a value that is no int all read as 0, the same as a
    // level never played.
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
    // Sound counts as on when the setting cannot be read, which matches the defaults.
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
        // Given the allocator, the document copies the text; without it the value would point into
        // a local string that ends with this call.
        value->SetString(scrambled.c_str(), static_cast<rapidjson::SizeType>(scrambled.size()),
                         seasonDocs[SETTINGS_FILE].GetAllocator());
    }
    seasonDirty[SETTINGS_FILE] = true;
}

int DataManager::getMyCoins() {
    rapidjson::Value* value = setting("coins");
    int coins = 0;
    // The balance is unscrambled anew on every call, and one that cannot be read counts as 0.
    if (!value || !value->IsString() || !readCoinsText(decodeData(value->GetString()), coins)) return 0;
    return coins;
}

bool DataManager::readCoinsText(const std::string& text, int& coins) {
    // One sign may lead, and at least one digit must follow: "-15" is read, while an empty text,
    // "+" and "12a" are refused and leave coins unchanged.
    std::size_t at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (at == text.size() || text.find_first_not_of("0123456789", at) != std::string::npos) return false;
    const bool negative = text[0] == '-';
    long long value = 0;
    for (; at < text.size(); ++at) {
        value = value * 10 + (text[at] - '0');
        // The bound is one above INT_MAX so that "-2147483648" is still read exactly. Stopping
        // here keeps long digit runs from overflowing the wide value: "99999999999" ends as
        // INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1) break;  // saturated either way
    }
    coins = static_cast<int>(std::clamp<long long>(negative ? -value : value, INT_MIN, INT_MAX));
    return true;
}

void DataManager::addCoins(int delta) {
    // Added in 64 bits and then clamped: 2147483600 plus 100 gives INT_MAX and not a negative
    // balance. Zero is no lower limit here, so callers that spend must check the balance first.
    const long long sum = static_cast<long long>(getMyCoins()) + delta;
    setMyCoins(static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX)));
}

// ---- scrambler ----

std::string DataManager::encodeData(const char* text) {
    // "100" becomes "MTAw", too short for the exchange to change; "12345" becomes "MTIzNDU=" and
    // then "NzITMDU=". A null text is encoded as an empty one.
    std::string s = fz::base64Encode(text ? std::string(text) : std::string());
    exchangeCharacters(s);
    return s;
}

std::string DataManager::decodeData(std::string text) {
    // The parameter is a copy because the exchange works in place. It must run before the base64
    // step, the reverse of encodeData(). A failure gives an empty string, just as empty input
    // does.
    exchangeCharacters(text);
    std::string plain;
    if (!fz::base64Decode(text, plain)) return std::string();
    return plain;
}

// ---- level texts ----

void DataManager::saveLevelData(int level, const char* text) {
    fz::FileUtils& files = fz::FileUtils::getInstance();
    // File names count from 1: level 0 is kept in "1.b".
    std::string path = files.getWritablePath() + fz::stringFormat("%d.b", level + 1);
    if (!files.writeStringToFile(encodeData(text), path)) fz::log("save file error.");
}

std::string DataManager::getLevelData(int level) {
    putWritablePathFirst();
    fz::FileUtils& files = fz::FileUtils::getInstance();
    // The editor's last save of the level comes before any level file.
    std::string saved = files.getWritablePath() + fz::stringFormat("%d.b", level + 1);
    if (files.isFileExist(saved)) return decodeData(files.getStringFromFile(saved));
    // The writable directory is searched first, so a levelsout folder there wins over the packaged
    // levels. Without any such file the result is empty.
    std::string fullPath = files.fullPathForFilename(fz::stringFormat("levelsout/%d.b", level + 1));
    if (fullPath.empty()) return std::string();
    return decodeData(files.getStringFromFile(fullPath));
}
