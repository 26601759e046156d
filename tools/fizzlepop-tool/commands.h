// The command groups of fizzlepop-tool. Each takes the arguments after its
// own name and returns the process exit code.
#pragma once

#include <string>
#include <vector>

using Args = std::vector<std::string>;

// encode [TEXT] / decode [TEXT]
int runEncode(const Args& args);
int runDecode(const Args& args);
// save show|export|import ...
int runSave(const Args& args);
// level decode|encode|show|check ...
int runLevel(const Args& args);
// level generate FIRST [LAST] [--variant V] [-o DIR]
int runLevelGenerate(const Args& args);
// level target [N...]
int runLevelTarget(const Args& args);
// level play|rate|check --prove: the bot's commands
int runBotCommand(const Args& args);
