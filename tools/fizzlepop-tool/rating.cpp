/*
 * Turns bot play reports into compact records and averages, and presents them as text, JSON, a CSV
 * or Markdown table, or a PNG chart drawn with cairo. A report is flattened into a PlayRecord,
 * which can be written as one line and read back, and a list of records is reduced to a
 * PlaySummary. The table and the chart instead start from LevelRating values, which hold a level's
 * human averages beside one best play. readTarget loads a wanted curve that plotRatings can lay
 * over the measured one. The functions share constants such as the season length and plot size,
 * but no mutable state.
 */
#include "rating.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "fz/file_utils.h"
#include "fz/log.h"

namespace {

// The length test has to come first: for a text shorter than the tail the subtraction would wrap
// around and compare would throw. The match is case sensitive.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        // The cast matters where char is signed: bytes of 0x80 and above would be negative there
        // and be taken for control characters. With it, UTF-8 sequences pass through unchanged.
        if (static_cast<unsigned char>(c) < 0x20) {
            out += fz::stringFormat("\\u%04x", c);
            continue;
        }
        out += c;
    }
    return out + "\"";
}

}  // namespace

PlayRecord PlayRecord::of(const bot::PlayReport& report, unsigned seed) {
    PlayRecord r;
    r.seed = seed;
    r.finished = report.result.finished;
    r.won = report.result.won;
    r.stars = report.result.stars;
    r.score = report.result.score;
    r.shotsLeft = report.result.shotsLeft;
    r.candies = report.result.candies;
    r.candyTotal = report.result.candyTotal;
    r.shotsUsed = report.shotsUsed;
    r.swaps = report.swaps;
    r.frames = report.frames;
    return r;
}

// The order of the eleven numbers is a contract with parse, so a field added or moved here must
// change there too. No line end is written.
std::string PlayRecord::serialise() const {
    return fz::stringFormat("%u %d %d %d %d %d %d %d %d %d %d", seed, finished ? 1 : 0, won ? 1 : 0, stars, score,
                            shotsLeft, candies, candyTotal, shotsUsed, swaps, frames);
}

// Reads the numbers in the order serialise writes them: "7 1 1 3 1200 4 20 20 6 1 900" is seed 7,
// finished, won, three stars, score 1200, and so on to 900 frames. On a short or malformed line it
// returns false with out already partly overwritten, so use out only after true. Anything after
// the eleventh number is ignored.
bool PlayRecord::parse(const std::string& line, PlayRecord& out) {
    std::istringstream in(line);
    int finished = 0;
    int won = 0;
    in >> out.seed >> finished >> won >> out.stars >> out.score >> out.shotsLeft >> out.candies >> out.candyTotal >>
        out.shotsUsed >> out.swaps >> out.frames;
    out.finished = finished != 0;
    out.won = won != 0;
    return static_cast<bool>(in);
}

// The record doesn't hold its level, so the caller supplies it. The fields are copied back into a
// LevelResult to share describeLevelResult's wording, and the two counts that go beyond it are
// appended.
std::string PlayRecord::describe(int level) const {
    LevelResult result;
    result.level = level;
    result.finished = finished;
    result.won = won;
    result.stars = stars;
    result.score = score;
    result.shotsLeft = shotsLeft;
    result.candies = candies;
    result.candyTotal = candyTotal;
    return describeLevelResult(result) + fz::stringFormat(" (shots used %d, swaps %d)", shotsUsed, swaps);
}

std::string PlayRecord::json() const {
    return fz::stringFormat(
        "{\"seed\":%u,\"finished\":%s,\"won\":%s,\"stars\":%d,\"score\":%d,\"shotsLeft\":%d,\"candies\":%d,"
        "\"candyTotal\":%d,\"shotsUsed\":%d,\"swaps\":%d,\"frames\":%d}",
        seed, finished ? "true" : "false", won ? "true" : "false", stars, score, shotsLeft, candies, candyTotal,
        shotsUsed, swaps, frames);
}

// Sums over the plays first and divides by their number afterwards, so the mean fields hold totals
// until the divisions below. Lost plays count in the means as well, not just in the win rate.
PlaySummary PlaySummary::of(const std::vector<PlayRecord>& plays) {
    PlaySummary s;
    s.plays = static_cast<int>(plays.size());
    // With no plays there is nothing to divide by and no middle element for the median, so the
    // summary goes back with only its play count set.
    if (plays.empty()) return s;
    std::vector<int> used;
    for (const PlayRecord& p : plays) {
        s.wins += p.won ? 1 : 0;
        // A play counts only if it was won as well, so stars on a lost play add nothing here,
        // though they still enter meanStars.
        s.threeStarShare += p.won && p.stars >= 3 ? 1 : 0;
        used.push_back(p.shotsUsed);
        s.meanStars += p.stars;
        s.meanShotsLeft += p.shotsLeft;
        s.meanShotsUsed += p.shotsUsed;
    }
    // A double, so that 3 wins in 4 plays give 0.75 and not an integer division's 0.
    double n = static_cast<double>(s.plays);
    s.winRate = s.wins / n;
    s.meanStars /= n;
    s.meanShotsLeft /= n;
    s.meanShotsUsed /= n;
    s.threeStarShare /= n;
    std::sort(used.begin(), used.end());
    std::size_t middle = used.size() / 2;
    // An even count takes the mean of the two middle values: 4, 5, 6, 9 has middle 2 and gives (5
    // + 6) / 2.0 = 5.5. The early return for an empty list keeps middle - 1 from wrapping around.
    s.medianShotsUsed = used.size() % 2 ? used[middle] : (used[middle - 1] + used[middle]) / 2.0;
    return s;
}

std::string PlaySummary::describe() const {
    return fz::stringFormat(
        "win rate %.1f%% (%d/%d), mean stars %.2f, mean shots left %.2f, mean shots used %.2f, three stars %.1f%%, "
        "median shots used %.1f",
        100.0 * winRate, wins, plays, meanStars, meanShotsLeft, meanShotsUsed, 100.0 * threeStarShare,
        medianShotsUsed);
}

// Rates and shares stay fractions from 0 to 1 here, while describe multiplies them by 100.
std::string PlaySummary::json() const {
    return fz::stringFormat(
        "{\"plays\":%d,\"wins\":%d,\"winRate\":%.4f,\"meanStars\":%.4f,\"meanShotsLeft\":%.4f,\"meanShotsUsed\":%.4f,"
        "\"threeStarShare\":%.4f,\"medianShotsUsed\":%.1f}",
        plays, wins, winRate, meanStars, meanShotsLeft, meanShotsUsed, threeStarShare, medianShotsUsed);
}

std::string playsAsJson(int level, const std::string& path, const char* policy, unsigned seed,
                        const std::vector<PlayRecord>& plays, const PlaySummary& summary) {
    std::string out = fz::stringFormat("{\"level\":%d,\"file\":%s,\"policy\":\"%s\",\"seed\":%u,\"plays\":[", level,
                                       jsonString(path).c_str(), policy, seed);
    // The comma goes before each record but the first, so an empty list still yields a valid empty
    // array.
    for (std::size_t i = 0; i < plays.size(); ++i) out += (i ? "," : "") + plays[i].json();
    return out + "],\"summary\":" + summary.json() + "}";
}

// The win rate dominates: the star term adds at most 1 to a loss term of up to 10. A win rate of
// 0.5 with 1.5 mean stars gives 5 + 0.5 = 5.5. The range of 0 to 11 is repeated as the upper limit
// in readTarget and Measure::highest, so a changed formula must change those too.
double LevelRating::difficulty() const { return 10.0 * (1.0 - human.winRate) + (1.0 - human.meanStars / 3.0); }

namespace {

const char* const kSeasonNames[] = {"Spring", "Summer", "Autumn", "Winter"};
constexpr int kLevelsPerSeason = 48;

// One line per season the ratings reach into: its mean human win rate, the
// share of all its human plays that earned three stars, and its lowest level.
std::string seasonLines(const std::vector<LevelRating>& ratings) {
    std::string out;
    for (int season = 0; season < 4; ++season) {
        int levels = 0;
        double winRate = 0, threeStars = 0;
        const LevelRating* fewest = nullptr;
        for (const LevelRating& r : ratings) {
            // Levels count from 1, hence the subtraction: level 48 gives 47 / 48 = 0, Spring, and
            // level 49 gives 1, Summer. Levels above 192 fall in no season and are left out of
            // these lines.
            if ((r.level - 1) / kLevelsPerSeason != season) continue;
            ++levels;
            winRate += r.human.winRate;
            threeStars += r.human.threeStarShare;
            // The strict comparison keeps the first of several levels that tie for the lowest
            // share.
            if (!fewest || r.human.threeStarShare < fewest->human.threeStarShare) fewest = &r;
        }
        if (levels == 0) continue;
        // Each level weighs the same in both averages, however many plays stand behind it. The
        // leading line break leaves a blank line that ends the Markdown table above.
        out += fz::stringFormat(
            "\n%s (%d levels): human win rate %.0f%% on average, three stars in %.1f%% of the human plays "
            "(fewest on level %d: %.1f%%)\n",
            kSeasonNames[season], levels, 100.0 * winRate / levels, 100.0 * threeStars / levels, fewest->level,
            100.0 * fewest->human.threeStarShare);
    }
    return out;
}

}  // namespace

// The path only selects the format by its ending; nothing is written to it here. Rows keep the
// order of the ratings. The two formats order their columns differently, so a new column needs its
// heading and its value placed in step in each branch.
std::string ratingTable(const std::vector<LevelRating>& ratings, const std::string& path) {
    const bool csv = endsWith(path, ".csv");
    std::string out;
    if (csv) {
        out = "level,shots,candies,human_win_rate,human_mean_stars,human_mean_shots_left,best_won,best_stars,"
              "best_shots_left,difficulty,human_three_stars,human_median_shots_used\n";
    } else {
        out = "| level | shots | candies | human win rate | human mean stars | human three stars | human mean shots "
              "left | human median shots used | best | best stars | best shots left | difficulty |\n"
              "|---:|---:|---:|---:|---:|---:|---:|---:|:---|---:|---:|---:|\n";
    }
    for (const LevelRating& r : ratings) {
        const char* best = r.best.won ? "won" : r.best.finished ? "lost" : "unfinished";
        if (csv) {
            // The CSV carries win rate and three-star share as fractions, where the Markdown rows
            // show percentages.
            out += fz::stringFormat("%d,%d,%d,%.3f,%.2f,%.2f,%s,%d,%d,%.2f,%.3f,%.1f\n", r.level, r.shots, r.candies,
                                    r.human.winRate, r.human.meanStars, r.human.meanShotsLeft, best, r.best.stars,
                                    r.best.shotsLeft, r.difficulty(), r.human.threeStarShare,
                                    r.human.medianShotsUsed);
        } else {
            out += fz::stringFormat("| %d | %d | %d | %.0f%% | %.2f | %.1f%% | %.2f | %.1f | %s | %d | %d | %.2f |\n",
                                    r.level, r.shots, r.candies, 100.0 * r.human.winRate, r.human.meanStars,
                                    100.0 * r.human.threeStarShare, r.human.meanShotsLeft, r.human.medianShotsUsed,
                                    best, r.best.stars, r.best.shotsLeft, r.difficulty());
        }
    }
    // The season lines are prose and would break the CSV's rows, so only the Markdown form gets
    // them.
    return csv ? out : out + seasonLines(ratings);
}

// Appends one point per data line, with the level and value separated by spaces or a comma. Pass
// an empty out, because the check for a file without points looks at the whole vector. After a
// failure, out may still hold the points read before the bad line.
bool readTarget(const std::string& path, bool winRates, std::vector<TargetPoint>& out, std::string& problem) {
    fz::FileRead read = fz::FileUtils::getInstance().readRegularFile(path, 1024 * 1024);
    if (!read.ok()) {
        problem = read.problem;
        return false;
    }
    std::istringstream in(read.content);
    const double highest = winRates ? 100.0 : 11.0;
    int outside = 0, firstOutside = 0;
    double firstValue = 0;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Without a '#', find returns npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream fields(line);
        TargetPoint point{};
        std::string rest;
        if (!(fields >> point.level)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            // A heading line of a CSV file.
            if (number == 1) continue;
        }
        // A level that could not be read leaves the stream failed, so this extraction fails too
        // and such a line is reported here. Reading rest catches a third field: "12,65" passes,
        // "12,65,3" does not.
        if (!(fields >> point.value) || (fields >> rest)) {
            problem = fz::stringFormat("line %d: expected \"LEVEL %s\"", number, winRates ? "RATE" : "DIFFICULTY");
            return false;
        }
        // Written as a negated range test so that a NaN would also count as outside. The increment
        // runs only for outside values, and its old value of 0 marks the first one, which the
        // message quotes.
        if (!(point.value >= 0 && point.value <= highest) && outside++ == 0) {
            firstOutside = point.level;
            firstValue = point.value;
        }
        out.push_back(point);
    }
    if (out.empty()) problem = "holds no \"LEVEL VALUE\" line";
    if (out.empty()) return false;
    // Here problem is a warning, not an error: the points are kept and the result is still true,
    // so a caller should look at it on success too.
    if (outside > 0)
        problem = fz::stringFormat("%d of %zu values lie outside the chart (0 to %g), level %d at %g first%s",
                                   outside, out.size(), highest, firstOutside, firstValue,
                                   winRates ? "" : "; win rates in percent go with --target-win-rate");
    return true;
}

namespace {

constexpr int kPlotWidth = 1200;
constexpr int kPlotHeight = 540;
constexpr double kLeft = 70, kRight = 20, kTop = 70, kBottom = 50;

// What the vertical axis shows: the difficulty, or, against designed win
// rates, the human win rate itself, so that target and points share a scale.
struct Measure {
    bool winRate;
    double highest() const { return winRate ? 100.0 : 11.0; }
    double step() const { return winRate ? 20.0 : 2.0; }
    double of(const LevelRating& rating) const {
        return winRate ? 100.0 * rating.human.winRate : rating.difficulty();
    }
    const char* name() const {
        return winRate ? "human win rate (%)" : "difficulty (10 x human loss rate + star shortfall)";
    }
};

// Maps levels and values to pixels inside the margins. For levels 1 to 192, level 1 lands at x =
// 70 and level 192 at 1180. Cairo's y grows downwards, so a larger value gets a smaller y:
// difficulty 5.5 of 11 lands at 490 - 0.5 * 420 = 280.
struct Axes {
    int firstLevel;
    int lastLevel;
    Measure measure;
    double x(double level) const {
        // At least 1, so a chart of a single level does not divide by zero; that level sits on the
        // left edge.
        double span = std::max(1, lastLevel - firstLevel);
        return kLeft + (level - firstLevel) / span * (kPlotWidth - kLeft - kRight);
    }
    double y(double value) const {
        // Values beyond the scale are drawn on the chart's edge instead of running into the
        // heading or the level labels.
        value = std::clamp(value, 0.0, measure.highest());
        return kPlotHeight - kBottom - value / measure.highest() * (kPlotHeight - kTop - kBottom);
    }
};

void drawSeasons(cairo_t* cr, const Axes& axes) {
    const double seasonColours[4][3] = {{0.85, 0.95, 0.85}, {1.0, 0.95, 0.8}, {0.95, 0.88, 0.8}, {0.88, 0.92, 1.0}};
    // Same order as kSeasonNames and the colours above; the season number indexes all of them.
    const char* names[4] = {"Spring", "Summer", "Autumn", "Winter"};
    for (int season = 0; season < 4; ++season) {
        int first = season * kLevelsPerSeason + 1;
        int last = first + kLevelsPerSeason - 1;
        if (last < axes.firstLevel || first > axes.lastLevel) continue;
        // Half a level on either side makes neighbouring bands meet: Spring ends at 48.5, where
        // Summer begins. At the ends of the chart this would reach past the plot, so the clamps
        // below cut it back.
        double x0 = axes.x(std::max(first, axes.firstLevel) - 0.5);
        double x1 = axes.x(std::min(last, axes.lastLevel) + 0.5);
        x0 = std::max(x0, kLeft);
        x1 = std::min(x1, kPlotWidth - kRight);
        cairo_set_source_rgb(cr, seasonColours[season][0], seasonColours[season][1], seasonColours[season][2]);
        cairo_rectangle(cr, x0, kTop, x1 - x0, kPlotHeight - kTop - kBottom);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        cairo_move_to(cr, x0 + 6, kPlotHeight - kBottom - 8);
        cairo_show_text(cr, names[season]);
    }
}

void drawAxes(cairo_t* cr, const Axes& axes) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, kLeft, kTop);
    cairo_line_to(cr, kLeft, kPlotHeight - kBottom);
    cairo_line_to(cr, kPlotWidth - kRight, kPlotHeight - kBottom);
    cairo_stroke(cr);
    // The small tolerance keeps rounding in the running sum from dropping the top label. On the
    // difficulty scale the labels stop at 10, the last multiple of 2 below 11.
    for (double v = 0; v <= axes.measure.highest() + 1e-9; v += axes.measure.step()) {
        cairo_move_to(cr, kLeft - 28, axes.y(v) + 4);
        cairo_show_text(cr, fz::stringFormat("%g", v).c_str());
    }
    int span = axes.lastLevel - axes.firstLevel;
    // Wider ranges get sparser labels so they don't overlap. For levels 1 to 192 the step is 24,
    // half a season, so the labels run 1, 25, 49 and every second one starts a season.
    int step = span > 100 ? 24 : span > 40 ? 8 : span > 10 ? 2 : 1;
    for (int level = axes.firstLevel; level <= axes.lastLevel; level += step) {
        cairo_move_to(cr, axes.x(level) - 6, kPlotHeight - kBottom + 16);
        cairo_show_text(cr, std::to_string(level).c_str());
    }
    cairo_move_to(cr, kPlotWidth / 2.0 - 20, kPlotHeight - 12);
    cairo_show_text(cr, "level");
    // The vertical axis's name runs up beside it.
    cairo_save(cr);
    cairo_move_to(cr, 18, kPlotHeight - kBottom);
    // A quarter turn anticlockwise. Cairo keeps the current point in place on the surface when the
    // rotation changes, so the text still starts at the point set before it.
    cairo_rotate(cr, -1.5708);
    cairo_show_text(cr, axes.measure.name());
    cairo_restore(cr);
}

// Points are pairs of level and value, joined in the order given, so the caller sorts them by
// level first. A single point leaves no visible line.
template <class Points>
void drawLine(cairo_t* cr, const Axes& axes, const Points& points, double r, double g, double b, double width) {
    cairo_set_source_rgb(cr, r, g, b);
    cairo_set_line_width(cr, width);
    bool first = true;
    for (const auto& p : points) {
        if (first)
            cairo_move_to(cr, axes.x(p.first), axes.y(p.second));
        else
            cairo_line_to(cr, axes.x(p.first), axes.y(p.second));
        first = false;
    }
    cairo_stroke(cr);
}

void drawDot(cairo_t* cr, double x, double y, bool filled) {
    cairo_set_source_rgb(cr, 0.8, 0.1, 0.1);
    cairo_set_line_width(cr, 1.5);
    // Without a fresh sub-path, cairo_arc would draw a line from an existing current point to the
    // start of the circle.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, 3.5, 0, 6.2832);
    if (filled) cairo_fill(cr); else cairo_stroke(cr);
}

// One legend entry: its marker, then its words; returns where the next goes.
double legendEntry(cairo_t* cr, double x, double y, int marker, const char* words) {
    // Marker 2 is the target's plain green line. The others show the red line with a dot, filled
    // for 0 and hollow for 1, so the colours must match those used in plotRatings.
    if (marker == 2) {
        cairo_set_source_rgb(cr, 0.1, 0.6, 0.1);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, x, y - 4);
        cairo_line_to(cr, x + 24, y - 4);
        cairo_stroke(cr);
    } else {
        cairo_set_source_rgb(cr, 0.8, 0.1, 0.1);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, x, y - 4);
        cairo_line_to(cr, x + 24, y - 4);
        cairo_stroke(cr);
        drawDot(cr, x + 12, y - 4, marker == 0);
    }
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_move_to(cr, x + 30, y);
    cairo_show_text(cr, words);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, words, &extents);
    // The next entry starts after the 30 pixels of marker space, the measured width of the words
    // and a gap of 24.
    return x + 30 + extents.x_advance + 24;
}

void drawHeading(cairo_t* cr, const Axes& axes, const PlotCaption& caption, bool hasTarget) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_font_size(cr, 15);
    // The plays use consecutive seeds, so the last is seed + plays - 1: 20 plays from seed 1 end
    // at 20.
    std::string title = fz::stringFormat(
        "Levels %d to %d: %d human plays a level (seeds %u to %u, aim spread %.1f deg) and one best play (seed %u)",
        axes.firstLevel, axes.lastLevel, caption.plays, caption.seed,
        caption.seed + static_cast<unsigned>(caption.plays) - 1, caption.aimSpread, caption.seed);
    cairo_move_to(cr, kLeft, 24);
    cairo_show_text(cr, title.c_str());
    cairo_set_font_size(cr, 12);
    double x = legendEntry(cr, kLeft, 50, 0, axes.measure.winRate ? "measured win rate" : "measured difficulty");
    x = legendEntry(cr, x, 50, 1, "the best policy lost");
    if (hasTarget) legendEntry(cr, x, 50, 2, axes.measure.winRate ? "designed win rate" : "target difficulty");
}

}  // namespace

// Returns false for no ratings, without creating a file, and also when the PNG cannot be written.
// Ratings and target may come in any order.
bool plotRatings(const std::vector<LevelRating>& ratings, const std::vector<TargetPoint>& target,
                 const PlotCaption& caption, const std::string& path) {
    if (ratings.empty()) return false;
    Axes axes{ratings.front().level, ratings.front().level, Measure{caption.targetIsWinRate}};
    for (const LevelRating& r : ratings) {
        axes.firstLevel = std::min(axes.firstLevel, r.level);
        axes.lastLevel = std::max(axes.lastLevel, r.level);
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPlotWidth, kPlotHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    // Later drawing covers earlier, so the season bands go first and the dots come after the
    // lines.
    drawSeasons(cr, axes);
    drawAxes(cr, axes);

    std::vector<std::pair<double, double>> rated;
    for (const LevelRating& r : ratings) rated.emplace_back(r.level, axes.measure.of(r));
    std::sort(rated.begin(), rated.end());
    std::vector<std::pair<double, double>> wanted;
    // Target points outside the rated levels are dropped, since the axes span only those. If none
    // remain, both the line and its legend entry are left out.
    for (const TargetPoint& p : target)
        if (p.level >= axes.firstLevel && p.level <= axes.lastLevel) wanted.emplace_back(p.level, p.value);
    std::sort(wanted.begin(), wanted.end());
    if (!wanted.empty()) drawLine(cr, axes, wanted, 0.1, 0.6, 0.1, 2);
    drawLine(cr, axes, rated, 0.8, 0.1, 0.1, 2);
    // A level the best policy does not win is drawn hollow.
    for (const LevelRating& r : ratings) drawDot(cr, axes.x(r.level), axes.y(axes.measure.of(r)), r.best.won);
    drawHeading(cr, axes, caption, !wanted.empty());
    cairo_destroy(cr);
    // The surface outlives the drawing context because it has its own reference, so it can still
    // be written here. Cairo returns an error object instead of null when creation fails, and that
    // surfaces as a failed status at this call.
    bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}
