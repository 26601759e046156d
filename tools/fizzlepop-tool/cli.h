// What every command of fizzlepop-tool shares on the command line: one form
// for its messages, numbers read whole and in range, and the paths it reads
// and writes checked before any work starts.
#pragma once

#include <string>

#include "commands.h"

namespace cli {

// The pack has four seasons of 48 levels.
constexpr int kLevelCount = 192;

// Exit codes: a fault of the work, and a fault of the command line.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// One line on standard error: "fizzlepop-tool COMMAND: MESSAGE".
void complain(const std::string& command, const std::string& message);
// complain(), then the exit code.
int fail(const std::string& command, const std::string& message);
int usageError(const std::string& command, const std::string& message);

// "--name=value" becomes "--name" "value"; everything else stays as it is.
Args splitInlineValues(const Args& args);

// A whole decimal number from `low` to `high`, nothing else.
bool readWhole(const std::string& text, long long low, long long high, long long& out);
// "no level 0 (levels are 1 to 192)" when `text` is a number outside the
// pack; empty when it is a level number or not a number at all.
std::string levelRangeProblem(const std::string& text);
bool isNumber(const std::string& text);
// "1 play", "2 plays".
std::string counted(long long count, const char* one, const char* many);

// Empty when `path` is a file that can be read; else what is wrong, to
// follow "PATH: ": "no such file", "is a folder, not a file", ...
std::string readProblem(const std::string& path);
// Empty when a file can be written at `path` (without writing it).
std::string writeProblem(const std::string& path);
// Makes the folder (and its parents) unless it is there; empty when it then
// exists and files can be written in it.
// Both return what is wrong as readProblem does.
std::string makeFolder(const std::string& path);

}  // namespace cli
