// The bot's speed: 100 plays of the human policy on a 30-shot level through
// the real play scene (headless, stepped time, nothing drawn), all on one
// core. The goal is 5 s for the 100 plays. Beside it, the same 100 plays
// with the random policy, which plans nothing: the difference is the cost of
// planning (tracing 100 aims for both bubbles over a copy of the board).
#include <benchmark/benchmark.h>

#include <string>

#include "bot.h"

namespace {

// A 30-shot board of five rows with candies, poison and a transparent
// bubble, kept here so that the figure does not move when the pack does.
const char* const kThirtyShotLevel =
    "{\"s\":30,\"e\":\"1,1,6,6,2,2,7,7,3,3,1\\n1,20,6,21,2,15,7,16,3,17,1\\n13,1,6,14,2,7,8,7,3,9,3\\n"
    "0,20,0,21,0,18,0,19,0,17,0\\n0,0,6,0,7,0,4,0,5,0,0\"}";
constexpr int kPlays = 100;

void playHundred(benchmark::State& state, bot::Policy policy) {
    bot::Bot player;
    long frames = 0;
    long shots = 0;
    int wins = 0;
    for (auto _ : state) {
        frames = shots = wins = 0;
        for (int k = 0; k < kPlays; ++k) {
            bot::PlayRequest request;
            request.levelText = kThirtyShotLevel;
            request.level = 17;
            request.policy = policy;
            request.seed = static_cast<unsigned>(1 + k);
            bot::PlayReport report = player.play(request);
            frames += report.frames;
            shots += report.shotsUsed;
            wins += report.result.won ? 1 : 0;
        }
    }
    state.counters["frames_per_play"] = static_cast<double>(frames) / kPlays;
    state.counters["shots_per_play"] = static_cast<double>(shots) / kPlays;
    state.counters["win_rate"] = static_cast<double>(wins) / kPlays;
}

void BM_HundredHumanPlaysOfAThirtyShotLevel(benchmark::State& state) { playHundred(state, bot::Policy::HUMAN); }
void BM_HundredRandomPlaysOfAThirtyShotLevel(benchmark::State& state) { playHundred(state, bot::Policy::RANDOM); }

BENCHMARK(BM_HundredHumanPlaysOfAThirtyShotLevel)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_HundredRandomPlaysOfAThirtyShotLevel)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace
