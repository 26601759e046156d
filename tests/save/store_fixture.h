// A fresh engine and a fresh store over an empty writable directory.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fz/headless.h"
#include "fz/log.h"
#include "save/data_manager.h"

// The constructor body runs once `runtime` exists, and the destructor body runs before any member
// is destroyed. The log sink captures `this`, so the previous sink must be put back while
// `logLines` is still alive.
class StoreTest : public ::testing::Test {
protected:
    StoreTest() {
        DataManager::resetForTests();
        previousSink_ = fz::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    ~StoreTest() override {
        DataManager::resetForTests();
        fz::setLogSink(previousSink_);
    }

    DataManager& store() { return *DataManager::getInstance(); }
    // The next store() reads the files again, as the next run of the game would.
    void restart() { DataManager::resetForTests(); }

    // Plain concatenation: writablePath() has to end in a separator.
    std::string pathOf(const std::string& name) const { return runtime.writablePath() + name; }
    bool exists(const std::string& name) const { return std::ifstream(pathOf(name)).good(); }
    // A missing file reads as an empty string, just like an empty one; use exists() to tell them
    // apart.
    std::string readFile(const std::string& name) const {
        std::ifstream in(pathOf(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Replaces earlier content. The temporary stream closes at the end of the statement, so a
    // following read sees everything.
    void writeFile(const std::string& name, const std::string& content) const {
        std::ofstream(pathOf(name), std::ios::binary) << content;
    }
    // The JSON text a season file holds.
    std::string plainSeason(int season) const {
        return DataManager::decodeData(readFile("season" + std::to_string(season) + ".b"));
    }
    // Names come in season order, and staged or damaged copies with longer names are not counted.
    std::vector<std::string> seasonFilesPresent() const {
        std::vector<std::string> present;
        for (int s = 0; s < SEASON_FILE_COUNT; ++s) {
            std::string name = "season" + std::to_string(s) + ".b";
            if (exists(name)) present.push_back(name);
        }
        return present;
    }

    fz::headless::Runtime runtime;
    std::vector<std::string> logLines;

private:
    fz::LogSink previousSink_;
};

// "MA==" is the scrambled form of "0", too short for any characters to be exchanged.
inline const char* const FRESH_SETTINGS =
    "{\"coins\":\"MA==\",\"current_level\":0,\"best_level\":0,\"sound\":true,\"music\":true}";
