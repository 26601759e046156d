// The bot plays shipped levels through the real play scene. Its predicted
// landing point must be the game's own for every shot, it must win the
// first levels, and a seed must fix a play down to the last touch.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bot.h"
#include "level_sources.h"
#include "fz/ref.h"
#include "save/data_manager.h"

namespace {

// Runs whole levels through the bot and checks the reports it returns. request bundles level text,
// number, policy and seed, and bot::playLevel or a reused bot::Bot turns that into a PlayReport.
// The tests then look at the result and mispredictions, or compare recorded scripts to show that
// equal requests give equal plays. A script is compared only after record has been set on the
// request.
bot::PlayRequest request(int level, bot::Policy policy, unsigned seed) {
    bot::PlayRequest r;
    r.levelText = shippedLevelSource(level);
    r.level = level;
    r.policy = policy;
    r.seed = seed;
    return r;
}

struct Case {
    int level;
    bot::Policy policy;
    unsigned seed;
};

// Carries no state of its own; it only ties the Case values to the parameterised test.
class BotPlays : public ::testing::TestWithParam<Case> {};

TEST_P(BotPlays, EndsOnTheResultScreenWithEveryLandingPredicted) {
    const Case& c = GetParam();
    // Taken before the play so that objects created earlier don't count; the play must bring the
    // number back to this value.
    long liveBefore = fz::Ref::liveObjectCount();
    bot::PlayReport report = bot::playLevel(request(c.level, c.policy, c.seed));
    EXPECT_FALSE(report.gaveUp);
    EXPECT_TRUE(report.result.finished) << bot::summaryLine(report);
    EXPECT_EQ(report.result.level, c.level);
    EXPECT_GT(report.shotsUsed, 0);
    EXPECT_EQ(report.mispredictions, 0) << "the copy of the board traced a path the game did not";
    // Not every policy has to win, so the candy total is checked only for a won level.
    if (report.result.won) {
        EXPECT_EQ(report.result.candies, report.result.candyTotal);
    }
    EXPECT_EQ(fz::Ref::liveObjectCount(), liveBefore) << "a play leaves nothing behind";
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, BotPlays,
                         ::testing::Values(Case{1, bot::Policy::BEST, 1}, Case{2, bot::Policy::BEST, 1},
                                           Case{6, bot::Policy::BEST, 3}, Case{12, bot::Policy::BEST, 1},
                                           Case{15, bot::Policy::BEST, 1}, Case{17, bot::Policy::BEST, 1},
                                           Case{20, bot::Policy::BEST, 1}, Case{4, bot::Policy::HUMAN, 9},
                                           Case{17, bot::Policy::HUMAN, 2}, Case{9, bot::Policy::RANDOM, 5}));

// A plain TEST, so it runs once and outside the parameter list. The list accepts a loss on this
// level and seed, while this test demands a win.
TEST(BotPlays, TheBestPolicyWinsTheFirstLevel) {
    bot::PlayReport report = bot::playLevel(request(1, bot::Policy::BEST, 1));
    EXPECT_TRUE(report.result.won) << bot::summaryLine(report);
    EXPECT_GE(report.result.stars, 1);
}

// Only HUMAN and RANDOM are compared, so nothing is stated here about whether BEST varies with its
// seed.
TEST(BotDeterminism, TheSameSeedGivesTheSamePlayAndAnotherSeedAnother) {
    for (bot::Policy policy : {bot::Policy::HUMAN, bot::Policy::RANDOM}) {
        bot::PlayRequest r = request(6, policy, 11);
        r.record = true;
        bot::PlayReport first = bot::playLevel(r);
        bot::PlayReport again = bot::playLevel(r);
        EXPECT_EQ(first.script, again.script) << bot::policyName(policy);
        EXPECT_EQ(bot::summaryLine(first), bot::summaryLine(again));
        // Only the seed changes; level, policy and recording stay, so a different script can come
        // from nothing else.
        r.seed = 12;
        EXPECT_NE(bot::playLevel(r).script, first.script) << bot::policyName(policy);
    }
}

TEST(BotDeterminism, PlaysOnOneRuntimeEqualPlaysOnFreshOnes) {
    // Level 1 comes both before and after level 17, so anything the runtime kept from earlier
    // plays would show in the third script.
    const int levels[] = {1, 17, 1};
    std::vector<std::string> shared;
    {
        // Only one runtime lives at a time.
        bot::Bot player;
        for (int level : levels) {
            bot::PlayRequest r = request(level, bot::Policy::HUMAN, 21);
            r.record = true;
            shared.push_back(player.play(r).script);
        }
    }
    // Runs after the block above has destroyed its player, because each playLevel call needs a
    // runtime of its own.
    for (std::size_t i = 0; i < shared.size(); ++i) {
        bot::PlayRequest r = request(levels[i], bot::Policy::HUMAN, 21);
        r.record = true;
        EXPECT_EQ(shared[i], bot::playLevel(r).script) << "level " << levels[i];
    }
}

TEST(BotRecording, WritesTheSeedTheLevelAndTheTouchesItMade) {
    bot::PlayRequest r = request(3, bot::Policy::BEST, 5);
    r.record = true;
    bot::PlayReport report = bot::playLevel(r);
    // The line breaks around the text make sure that seed and level stand on whole lines, one
    // right after the other, so "seed 5" can't match "seed 51".
    EXPECT_NE(report.script.find("\nseed 5\nlevel 3\n"), std::string::npos) << report.script;
    EXPECT_NE(report.script.find("frames " + std::to_string(report.frames) + "\n"), std::string::npos);
    EXPECT_NE(report.script.find(" down "), std::string::npos);
    EXPECT_NE(report.script.find(" up "), std::string::npos);
    // The recording also holds the summary line, so a script can be matched to the outcome of its
    // play.
    EXPECT_NE(report.script.find(bot::summaryLine(report)), std::string::npos);
}

}  // namespace
