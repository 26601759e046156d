#include "rating.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "fz/file_utils.h"
#include "fz/log.h"

namespace {

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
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

std::string PlayRecord::serialise() const {
    return fz::stringFormat("%u %d %d %d %d %d %d %d %d %d %d", seed, finished ? 1 : 0, won ? 1 : 0, stars, score,
                            shotsLeft, candies, candyTotal, shotsUsed, swaps, frames);
}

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

PlaySummary PlaySummary::of(const std::vector<PlayRecord>& plays) {
    PlaySummary s;
    s.plays = static_cast<int>(plays.size());
    if (plays.empty()) return s;
    for (const PlayRecord& p : plays) {
        s.wins += p.won ? 1 : 0;
        s.meanStars += p.stars;
        s.meanShotsLeft += p.shotsLeft;
        s.meanShotsUsed += p.shotsUsed;
    }
    double n = static_cast<double>(s.plays);
    s.winRate = s.wins / n;
    s.meanStars /= n;
    s.meanShotsLeft /= n;
    s.meanShotsUsed /= n;
    return s;
}

std::string PlaySummary::describe() const {
    return fz::stringFormat("win rate %.1f%% (%d/%d), mean stars %.2f, mean shots left %.2f, mean shots used %.2f",
                            100.0 * winRate, wins, plays, meanStars, meanShotsLeft, meanShotsUsed);
}

std::string PlaySummary::json() const {
    return fz::stringFormat(
        "{\"plays\":%d,\"wins\":%d,\"winRate\":%.4f,\"meanStars\":%.4f,\"meanShotsLeft\":%.4f,\"meanShotsUsed\":%.4f}",
        plays, wins, winRate, meanStars, meanShotsLeft, meanShotsUsed);
}

std::string playsAsJson(int level, const std::string& path, const char* policy, unsigned seed,
                        const std::vector<PlayRecord>& plays, const PlaySummary& summary) {
    std::string out = fz::stringFormat("{\"level\":%d,\"file\":%s,\"policy\":\"%s\",\"seed\":%u,\"plays\":[", level,
                                       jsonString(path).c_str(), policy, seed);
    for (std::size_t i = 0; i < plays.size(); ++i) out += (i ? "," : "") + plays[i].json();
    return out + "],\"summary\":" + summary.json() + "}";
}

double LevelRating::difficulty() const { return 10.0 * (1.0 - human.winRate) + (1.0 - human.meanStars / 3.0); }

std::string ratingTable(const std::vector<LevelRating>& ratings, const std::string& path) {
    const bool csv = endsWith(path, ".csv");
    std::string out;
    if (csv) {
        out = "level,shots,candies,human_win_rate,human_mean_stars,human_mean_shots_left,best_won,best_stars,"
              "best_shots_left,difficulty\n";
    } else {
        out = "| level | shots | candies | human win rate | human mean stars | human mean shots left | best | "
              "best stars | best shots left | difficulty |\n"
              "|---:|---:|---:|---:|---:|---:|:---|---:|---:|---:|\n";
    }
    for (const LevelRating& r : ratings) {
        const char* best = r.best.won ? "won" : r.best.finished ? "lost" : "unfinished";
        const char* format = csv ? "%d,%d,%d,%.3f,%.2f,%.2f,%s,%d,%d,%.2f\n"
                                 : "| %d | %d | %d | %.0f%% | %.2f | %.2f | %s | %d | %d | %.2f |\n";
        out += fz::stringFormat(format, r.level, r.shots, r.candies, csv ? r.human.winRate : 100.0 * r.human.winRate,
                                r.human.meanStars, r.human.meanShotsLeft, best, r.best.stars, r.best.shotsLeft,
                                r.difficulty());
    }
    return out;
}

bool readTarget(const std::string& path, bool winRates, std::vector<TargetPoint>& out) {
    fz::FileRead read = fz::FileUtils::getInstance().readRegularFile(path, 1024 * 1024);
    if (!read.ok()) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), read.problem.c_str());
        return false;
    }
    std::istringstream in(read.content);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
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
        if (!(fields >> point.difficulty) || (fields >> rest)) {
            std::fprintf(stderr, "%s: line %d: expected \"LEVEL %s\"\n", path.c_str(), number,
                         winRates ? "WIN-RATE" : "DIFFICULTY");
            return false;
        }
        if (winRates) point.difficulty = 10.0 * (1.0 - point.difficulty / 100.0);
        out.push_back(point);
    }
    return true;
}

namespace {

constexpr int kPlotWidth = 1200;
constexpr int kPlotHeight = 500;
constexpr double kLeft = 60, kRight = 20, kTop = 30, kBottom = 50;
constexpr double kHighestDifficulty = 11.0;
constexpr int kLevelsPerSeason = 48;

struct Axes {
    int firstLevel;
    int lastLevel;
    double x(double level) const {
        double span = std::max(1, lastLevel - firstLevel);
        return kLeft + (level - firstLevel) / span * (kPlotWidth - kLeft - kRight);
    }
    double y(double difficulty) const {
        return kPlotHeight - kBottom - difficulty / kHighestDifficulty * (kPlotHeight - kTop - kBottom);
    }
};

void drawSeasons(cairo_t* cr, const Axes& axes) {
    const double seasonColours[4][3] = {{0.85, 0.95, 0.85}, {1.0, 0.95, 0.8}, {0.95, 0.88, 0.8}, {0.88, 0.92, 1.0}};
    const char* names[4] = {"season 1", "season 2", "season 3", "season 4"};
    for (int season = 0; season < 4; ++season) {
        int first = season * kLevelsPerSeason + 1;
        int last = first + kLevelsPerSeason - 1;
        if (last < axes.firstLevel || first > axes.lastLevel) continue;
        double x0 = axes.x(std::max(first, axes.firstLevel) - 0.5);
        double x1 = axes.x(std::min(last, axes.lastLevel) + 0.5);
        x0 = std::max(x0, kLeft);
        x1 = std::min(x1, kPlotWidth - kRight);
        cairo_set_source_rgb(cr, seasonColours[season][0], seasonColours[season][1], seasonColours[season][2]);
        cairo_rectangle(cr, x0, kTop, x1 - x0, kPlotHeight - kTop - kBottom);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        cairo_move_to(cr, x0 + 6, kTop + 16);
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
    for (int d = 0; d <= 10; d += 2) {
        cairo_move_to(cr, 20, axes.y(d) + 4);
        cairo_show_text(cr, std::to_string(d).c_str());
    }
    int span = axes.lastLevel - axes.firstLevel;
    int step = span > 100 ? 24 : span > 40 ? 8 : span > 10 ? 2 : 1;
    for (int level = axes.firstLevel; level <= axes.lastLevel; level += step) {
        cairo_move_to(cr, axes.x(level) - 6, kPlotHeight - kBottom + 16);
        cairo_show_text(cr, std::to_string(level).c_str());
    }
    cairo_move_to(cr, kPlotWidth / 2.0 - 20, kPlotHeight - 12);
    cairo_show_text(cr, "level");
    cairo_move_to(cr, 8, kTop - 10);
    cairo_show_text(cr, "difficulty (10 x human loss rate + star shortfall)");
}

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

}  // namespace

bool plotRatings(const std::vector<LevelRating>& ratings, const std::vector<TargetPoint>& target,
                 const std::string& path) {
    if (ratings.empty()) return false;
    Axes axes{ratings.front().level, ratings.front().level};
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
    drawSeasons(cr, axes);
    drawAxes(cr, axes);

    std::vector<std::pair<double, double>> rated;
    for (const LevelRating& r : ratings) rated.emplace_back(r.level, r.difficulty());
    std::sort(rated.begin(), rated.end());
    std::vector<std::pair<double, double>> wanted;
    for (const TargetPoint& p : target)
        if (p.level >= axes.firstLevel && p.level <= axes.lastLevel) wanted.emplace_back(p.level, p.difficulty);
    std::sort(wanted.begin(), wanted.end());
    if (!wanted.empty()) drawLine(cr, axes, wanted, 0.1, 0.6, 0.1, 2);
    drawLine(cr, axes, rated, 0.8, 0.1, 0.1, 2);
    for (const LevelRating& r : ratings) {
        // A level the best policy does not win is drawn hollow.
        cairo_arc(cr, axes.x(r.level), axes.y(r.difficulty()), 3.5, 0, 6.2832);
        cairo_set_source_rgb(cr, 0.8, 0.1, 0.1);
        if (r.best.won) cairo_fill(cr); else cairo_stroke(cr);
    }
    // Legend.
    cairo_set_font_size(cr, 13);
    cairo_set_source_rgb(cr, 0.8, 0.1, 0.1);
    cairo_move_to(cr, kPlotWidth - 330, kTop - 10);
    cairo_show_text(cr, "rated (hollow: best policy lost)");
    if (!wanted.empty()) {
        cairo_set_source_rgb(cr, 0.1, 0.6, 0.1);
        cairo_move_to(cr, kPlotWidth - 110, kTop - 10);
        cairo_show_text(cr, "target");
    }
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}
