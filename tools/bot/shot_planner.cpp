/*
 * Turns a copy of the board into one shot. A fan of aim angles is traced over the copy, angles
 * that land alike are grouped, and the board each group would leave is scored; the highest score
 * gives the angle, which a human policy then blurs. A random policy skips the search and draws its
 * angle. Each plan starts by refreshing the copy and the cannon's position, which the later steps
 * read, and each trace overwrites the one shared path.
 */
#include "shot_planner.h"

#include <algorithm>
#include <cmath>

#include "board/bubble_manager.h"
#include "globals.h"
#include "play/play_layer.h"
#include "written_point.h"

namespace bot {

namespace {

// What a board left by a shot is worth; see docs/BOT.md.
constexpr double kCandyFreed = 1000;
constexpr double kBurst = 12;
constexpr double kDropped = 20;
constexpr double kPerRowLow = 2;
constexpr double kPerColourLeft = 10;
constexpr double kSameNeighbour = 6;
constexpr double kCandyNeighbour = 10;
constexpr double kPi = 3.14159265358979323846;
// Touches stay this far inside the screen's sides and this far from the cannon.
constexpr double kSideMargin = 8.0;
constexpr double kTouchReach = 420.0;

// Keeps a scattered aim within the range the search covers: 167 degrees becomes 165.
double clampAim(double angle) {
    return std::min(ShotPlanner::kHighestAim, std::max(ShotPlanner::kLowestAim, angle));
}

}  // namespace

std::uint64_t PolicyRandom::next() {
    // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The top 53 bits fill a double's precision exactly, so the largest result is 1 - 2^-53 and never
// 1.
double PolicyRandom::uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

// Box-Muller: two uniform draws make one normal value, and the second value the method could give
// is dropped.
double PolicyRandom::normal() {
    double u1 = uniform();
    double u2 = uniform();
    // A draw of 0 would make the logarithm infinite.
    if (u1 < 1e-300) u1 = 1e-300;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * kPi * u2);
}

ShotPlanner::ShotPlanner(Policy policy, unsigned seed, double aimSpreadDegrees, double noSwapShare)
    : policy_(policy), random_(seed), aimSpread_(aimSpreadDegrees), noSwapShare_(noSwapShare) {}

void ShotPlanner::prepare(const PlayLayer& layer) {
    layer_ = &layer;
    board_.copyFrom(layer);
    startWorld_ = layer.convertToWorldSpace(layer.readyBubble->getPosition());
    // The path tracer takes its start and touch in the bar's space, while touches are built in
    // world space, so both forms are kept.
    startBar_ = layer.bar->convertToNodeSpace(startWorld_);
}

fz::Vec2 ShotPlanner::touchFor(double angleDegrees) const {
    double radians = angleDegrees * kPi / 180.0;
    double dx = std::cos(radians);
    double dy = std::sin(radians);
    double reach = kTouchReach;
    double room = dx > 0 ? visibleSize.width - kSideMargin - startWorld_.x : startWorld_.x - kSideMargin;
    // Shortens the reach along the same direction, so the angle holds. From x = 360 on a 720 wide
    // screen the room is 352; at 15 degrees 420 would go 406 sideways, so the reach drops to about
    // 364. Straight up, dx is near 0 and no division happens.
    if (std::fabs(dx) * reach > room) reach = room / std::fabs(dx);
    fz::Vec2 p(static_cast<float>(startWorld_.x + dx * reach), static_cast<float>(startWorld_.y + dy * reach));
    return asWritten(p);
}

double ShotPlanner::value(const ShotOutcome& o, int candiesBefore) {
    double score = kCandyFreed * o.candiesFreed + kBurst * o.burst + kDropped * o.dropped -
                   kPerRowLow * o.lowestRow - kPerColourLeft * o.coloursLeft;
    if (o.stuck) score += kSameNeighbour * o.sameNeighbours + kCandyNeighbour * o.candyNeighbours;
    // Without the check for candies before the shot, a board that had none would count every shot
    // as a win.
    if (o.candiesFreed >= candiesBefore && candiesBefore > 0) score += kWin;
    return score;
}

bool ShotPlanner::traceAim(const BoardModel& board, double angle, Landing& landing) {
    // Goes through touchFor so that the traced aim carries the same rounding as the touch that is
    // sent.
    fz::Vec2 touchBar = layer_->bar->convertToNodeSpace(touchFor(angle));
    aim::tracePath(board, startBar_, touchBar, path_);
    if (path_.points.empty()) return false;
    BubbleManager::cellIndexOfPosition(path_.points.back().point, landing.row, landing.col);
    landing.hitRow = path_.hitRow;
    landing.hitCol = path_.hitCol;
    return true;
}

// Steps of 150 / 99, about 1.52 degrees, with both ends included.
double ShotPlanner::angleOf(int i) { return kLowestAim + (kHighestAim - kLowestAim) * i / (kAimCount - 1); }

// Every distinct outcome of the shot, aimed at the middle of the widest run
// of angles that gives it, so that a slightly wrong aim still gives it too.
void ShotPlanner::collectShotChoices(BUBBLE_TYPE ready, BUBBLE_TYPE waiting, bool maySwap) {
    choices_.clear();
    Landing landings[kAimCount];
    bool aims[kAimCount];
    // The trace takes no bubble type, so one pass serves both the ready and the waiting bubble.
    for (int i = 0; i < kAimCount; ++i) aims[i] = traceAim(board_, angleOf(i), landings[i]);
    for (int option = 0; option < (maySwap ? 2 : 1); ++option) {
        BUBBLE_TYPE type = option == 0 ? ready : waiting;
        for (int i = 0; i < kAimCount;) {
            int end = i + 1;
            if (!aims[i]) {
                i = end;
                continue;
            }
            while (end < kAimCount && aims[end] && landings[end] == landings[i]) ++end;
            const Landing& l = landings[i];
            // Indices 10 to 13 span 30.15 to 34.70 degrees, so the aim is 32.42 with width 4.
            double angle = (angleOf(i) + angleOf(end - 1)) / 2;
            auto same = std::find_if(choices_.begin(), choices_.end(), [&](const ShotChoice& f) {
                return f.type == type && f.landing == l;
            });
            if (same == choices_.end()) {
                ShotOutcome o = board_.predict(type, l.row, l.col, l.hitRow, l.hitCol, kScoreCoarsely);
                choices_.push_back({angle, option == 1, type, l, end - i, value(o, board_.candiesLeft())});
            } else if (end - i > same->width) {
                same->angle = angle;
                same->width = end - i;
            }
            i = end;
        }
    }
}

// Ties keep the earlier choice, and the ready bubble's come first, so a swap must score strictly
// higher. With no choices the default stays: straight up, no swap.
ShotPlanner::Candidate ShotPlanner::bestAim(BUBBLE_TYPE ready, BUBBLE_TYPE waiting, bool maySwap) {
    collectShotChoices(ready, waiting, maySwap);
    Candidate best;
    for (const ShotChoice& f : choices_)
        if (f.score > best.score) best = {f.angle, f.swap, f.score};
    return best;
}

void ShotPlanner::predictLanding(ShotPlan& plan) {
    aim::tracePath(board_, startBar_, layer_->bar->convertToNodeSpace(plan.touch), path_);
    plan.aims = !path_.points.empty();
    // predictFlight reads the last point, so an empty path must stop here.
    if (!plan.aims) return;
    plan.landing = path_.points.back().point;
    std::vector<fz::Vec2> points;
    for (const aim::PathPoint& p : path_.points) points.push_back(p.point);
    plan.expected = board_.predictFlight(layer_->readyBubble->getBType(), points.data(), static_cast<int>(points.size()),
                                         path_.hitRow, path_.hitCol);
}

ShotPlan ShotPlanner::plan(const PlayLayer& layer, bool allowSwap) {
    prepare(layer);
    const bool canSwap = allowSwap && layer.waitBubble != nullptr;
    ShotPlan plan;
    if (policy_ == Policy::RANDOM) {
        double angle = kLowestAim + (kHighestAim - kLowestAim) * random_.uniform();
        plan.swap = canSwap && random_.uniform() < 0.2;
        plan.touch = touchFor(angle);
        predictLanding(plan);
        return plan;
    }
    BUBBLE_TYPE ready = layer.readyBubble->getBType();
    BUBBLE_TYPE waiting = canSwap ? layer.waitBubble->getBType() : BUBBLE_NONE;
    bool maySwap = canSwap && waiting != ready;
    // The draw happens even when no swap is possible, so the number of draws does not depend on
    // the bubbles.
    if (policy_ == Policy::HUMAN && random_.uniform() < noSwapShare_) maySwap = false;
    Candidate best = bestAim(ready, waiting, maySwap);
    double angle = best.angle;
    if (policy_ == Policy::HUMAN) angle = clampAim(angle + aimSpread_ * random_.normal());
    plan.swap = best.swap;
    plan.touch = touchFor(angle);
    predictLanding(plan);
    return plan;
}

}  // namespace bot
