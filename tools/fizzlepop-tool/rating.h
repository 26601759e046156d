// Results of the bot's plays as the commands report them: one play, the
// summary of many, a level's rating, and the table and plot of a pack.
#pragma once

#include <string>
#include <vector>

#include "bot.h"

struct PlayRecord {
    unsigned seed = 0;
    bool finished = false;
    bool won = false;
    int stars = 0;
    int score = 0;
    int shotsLeft = 0;
    int candies = 0;
    int candyTotal = 0;
    int shotsUsed = 0;
    int swaps = 0;
    int frames = 0;

    static PlayRecord of(const bot::PlayReport& report, unsigned seed);
    // One line of numbers, for the worker processes.
    std::string serialise() const;
    static bool parse(const std::string& line, PlayRecord& out);
    // The desktop's summary line of this play, and what the bot counted.
    std::string describe(int level) const;
    std::string json() const;
};

struct PlaySummary {
    int plays = 0;
    int wins = 0;
    double winRate = 0;
    double meanStars = 0;      // a lost play counts 0
    double meanShotsLeft = 0;
    double meanShotsUsed = 0;
    double threeStarShare = 0;     // of all plays, lost ones included
    double medianShotsUsed = 0;    // a lost play counts every shot it had

    static PlaySummary of(const std::vector<PlayRecord>& plays);
    std::string describe() const;
    std::string json() const;
};

std::string playsAsJson(int level, const std::string& path, const char* policy, unsigned seed,
                        const std::vector<PlayRecord>& plays, const PlaySummary& summary);

struct LevelRating {
    int level = 0;
    int shots = 0;
    int candies = 0;
    PlayRecord best;
    PlaySummary human;
    // 0 (every human play won with three stars) .. 11 (never won).
    double difficulty() const;
};

// Markdown, or CSV when `path` ends in .csv. The Markdown table is followed
// by a line per season of the pack that the ratings cover.
std::string ratingTable(const std::vector<LevelRating>& ratings, const std::string& path);

struct TargetPoint {
    int level;
    double value;  // a difficulty, or a designed human win rate in percent
};
// Lines "LEVEL VALUE" (or with a comma); '#' starts a comment; a heading line
// of a CSV file is skipped. VALUE is a difficulty (0 to 11), or with
// `winRates` a designed human win rate in percent. False with the problem
// when the file cannot be read or a line is bad; true with a warning in
// `problem` when values lie outside the chart.
bool readTarget(const std::string& path, bool winRates, std::vector<TargetPoint>& out, std::string& problem);

// What the plot's title says was run.
struct PlotCaption {
    int plays;
    unsigned seed;
    double aimSpread;
    bool targetIsWinRate;  // the target holds win rates: the plot shows win rates
};
// A PNG: difficulty per level (or the human win rate, against designed win
// rates), the seasons marked, the target beside it, a title and a legend.
bool plotRatings(const std::vector<LevelRating>& ratings, const std::vector<TargetPoint>& target,
                 const PlotCaption& caption, const std::string& path);
