// Reading level files for the commands: a readable source (levels/N.json)
// or a scrambled file (res/levelsout/N.b), and where level N is found.
#pragma once

#include <string>
#include <vector>

extern const char* const kBuiltInLevelsDir;

struct LevelFile {
    std::string path;
    bool readable = false;  // a source, not a scrambled file
    std::string text;       // the level text
    std::vector<std::string> problems;  // problems of the file itself
};

LevelFile openLevel(const std::string& path);
// A level number N: the designer's source in `levelsDir` when there is one,
// else the file the built game reads. Anything else is taken as a path.
// False with the problem for a number outside the pack or a level that has
// neither file.
bool levelPathFor(const std::string& name, const std::string& levelsDir, std::string& path, std::string& problem);
// Every N.json of the directory, in level order; names that are no level
// number and gaps in the numbering are problems of the pack.
bool collectSources(const std::string& directory, std::vector<std::string>& paths, std::vector<std::string>& problems);
