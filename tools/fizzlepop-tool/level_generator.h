// Board proposals for the level pack. A proposal is a starting point for a
// designer, not a finished level: it picks a season's board shape, colours,
// candies and special bubbles from the level's place on the difficulty
// curve, and guesses a shot count that the ratings then tune.
#pragma once

#include <string>
#include <vector>

// The levels a proposal can be made for; 1..20 are designed by hand.
constexpr int kFirstGeneratedLevel = 21;
constexpr int kLastLevel = 192;
constexpr int kLevelsPerSeason = 48;

// The designed human win rate of a level (0..100): waves of eight levels
// that climb to a harder one, each season opening easier than the last
// ended. docs/LEVEL_PACK.md shows the numbers.
double targetWinRate(int level);

struct LevelProposal {
    int level = 0;
    std::string text;         // the level text, as levels/N.json holds it
    std::string description;  // one line: shape, colours, rows, elements
    std::vector<std::string> elements;  // the elements planned, each placed at least once
    std::string problem;      // why no board came out, naming the level; text is then empty
};

// The same level and variant give the same proposal; another variant gives
// another board for the same place on the curve. A proposal places every
// element its plan names, and a tall board holds together (board_holding.h),
// or it has no text and says why.
LevelProposal proposeLevel(int level, int variant = 0);
