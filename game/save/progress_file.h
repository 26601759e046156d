// The player's whole progress as one readable JSON file, for moving it to
// another machine (see docs/SAVES.md for the format).
#pragma once

#include <cstddef>
#include <string>

class DataManager;

constexpr int PROGRESS_FILE_VERSION = 1;
// An export is a few kilobytes.
constexpr std::size_t PROGRESS_FILE_LIMIT = 1024 * 1024;

// The progress held by the store, as pretty JSON text.
std::string exportProgress(DataManager& store);

// Checks the whole text first; only a valid file changes the store (every
// value is set, so every season file is written by the next save). On
// failure returns false with a one-line reason in `error` and leaves the
// store as it was.
bool importProgress(DataManager& store, const std::string& text, std::string& error);

// The five season documents as pretty JSON, coins shown as a number.
std::string describeSaveDocuments(DataManager& store);
