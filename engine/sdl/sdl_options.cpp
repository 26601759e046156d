/*
 * Turns command-line arguments and touch-script text into HostOptions and touches, and touches
 * back into script text. parseHostOptions comes first; applyScriptHeader then opens the --input
 * file and fills in what the command line left unset, so it depends on the zero values and "given"
 * flags the first step leaves behind. checkHostPaths tests the named folders and output files
 * without creating them. parseInputScript and formatInputScript are two halves of one format and
 * must change together. Problems come back as text in `error`; nothing here prints.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fz/sdl_host.h"

namespace fz::sdl {

namespace {

namespace fs = std::filesystem;

// The help text in hostUsage spells this number out, so both must change together.
constexpr int kScreenshotFrames = 30;
// No display or renderer takes a window side beyond this.
constexpr int kLargestWindowSide = 8192;

// A whole decimal number > 0, nothing else.
bool readPositive(const std::string& text, int& out) {
    // At most nine digits are let through, so the largest value is 999999999, which fits a 32-bit
    // int, and atoi cannot overflow. Signs, spaces and decimal points fail the digit test.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::atoi(text.c_str());
    // For "0" the result is false although `out` has already been set to 0, so callers must go by
    // the result and not by `out`.
    return out > 0;
}

// Reads a seed from 0 to 4294967295 and leaves `out` untouched when the text is refused.
bool readSeed(const std::string& text, unsigned& out) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    // Ten digits may exceed 32 bits, so the number is read into a wider type first: 9999999999
    // passes the length test and is refused by the comparison below instead of wrapping round to
    // another seed.
    unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (value > 4294967295ULL) return false;
    out = static_cast<unsigned>(value);
    return true;
}

bool readSize(const std::string& text, int& width, int& height) {
    // The text is split at the first 'x': "540x1170" gives 540 and 1170, while "540x11x70" leaves
    // "11x70" for the height, which is refused. The width may already be stored when the height
    // turns out bad.
    std::size_t x = text.find('x');
    return x != std::string::npos && readPositive(text.substr(0, x), width) &&
           readPositive(text.substr(x + 1), height) && width <= kLargestWindowSide && height <= kLargestWindowSide;
}

// Differs from readPositive only in accepting 0, which --level allows.
bool readWholeNumber(const std::string& text, int& out) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::atoi(text.c_str());
    return true;
}

// Applies one option that takes a value. False with a message when the value is bad.
bool applyValue(const std::string& name, const std::string& value, HostOptions& out, std::string& error) {
    // `error` must be empty on entry, because the result is simply whether it is still empty at
    // the end. Paths are stored as they come and looked at later by checkHostPaths. An option
    // given twice keeps its last value.
    if (name == "--data-dir") out.dataDir = value;
    else if (name == "--res") out.resDir = value;
    else if (name == "--screenshot") out.screenshotPath = value;
    else if (name == "--input") out.inputPath = value;
    else if (name == "--record") out.recordPath = value;
    else if (name == "--frame-times") out.frameTimesPath = value;
    else if (name == "--renderer") {
        // Only the form of the name is checked here; whether SDL has such a renderer can be told
        // only once SDL runs, and the host's checkRenderer does that.
        if (value.empty() || value.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") != std::string::npos)
            error = "--renderer wants a renderer's name, e.g. software or opengl, or auto, not " + value;
        else out.renderer = value;
    } else if (name == "--seed") {
        if (!readSeed(value, out.seed)) error = "--seed wants a number from 0 to 4294967295, not " + value;
        // Marks the seed as chosen by the user, so that applyScriptHeader does not replace it with
        // the script's seed, even if it equals the default.
        out.hasSeed = error.empty();
    }
    else if (name == "--size") {
        if (!readSize(value, out.width, out.height))
            error = "--size wants WIDTHxHEIGHT in pixels, each from 1 to " + std::to_string(kLargestWindowSide) +
                    ", e.g. 540x1170, not " + value;
    } else if (name == "--frames") {
        if (!readPositive(value, out.frames)) error = "--frames wants a number of frames > 0, not " + value;
    } else if (name == "--level") {
        if (!readWholeNumber(value, out.level)) error = "--level wants a level number, not " + value;
        // Tells an explicit "--level 0" from no --level at all; both leave the level at 0, but
        // only the second lets a script's level in.
        out.levelGiven = error.empty();
    }
    return error.empty();
}

bool takesValue(const std::string& name) {
    // This list and the chain in applyValue must name the same options. One found only here would
    // be accepted and ignored, and one found only there would be reported as unknown.
    for (const char* option : {"--data-dir", "--res", "--size", "--screenshot", "--frames", "--input", "--level",
                               "--record", "--frame-times", "--seed", "--renderer"})
        if (name == option) return true;
    return false;
}

}  // namespace

// Writes into `out` as it goes, so options before a bad one stay applied when the outcome is BAD.
// Arguments are handled from left to right, and --help or --version ends the reading at once,
// before later arguments are checked.
ParseOutcome parseHostOptions(const std::vector<std::string>& args, HostOptions& out, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        std::size_t equals = name.find('=');
        // The split is at the first '=', so "--res=a=b" gives the name "--res" and the value
        // "a=b". An argument without leading dashes is left whole and ends up as an unknown
        // option.
        if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            inlineValue = true;
        }
        if (name == "--help" || name == "-h") return ParseOutcome::HELP;
        if (name == "--version" && !inlineValue) return ParseOutcome::VERSION;
        // Flags take no value: "--fast=1" skips this branch and is reported as an unknown option
        // below.
        if ((name == "--editor" || name == "--fast") && !inlineValue) {
            (name == "--editor" ? out.editor : out.fast) = true;
            continue;
        }
        if (!takesValue(name)) {
            error = "unknown option " + args[i];
            return ParseOutcome::BAD;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return ParseOutcome::BAD;
            }
            // The next argument is taken as the value even if it begins with dashes. Moving `i` on
            // keeps the loop from reading it again as an option.
            value = args[++i];
        }
        if (!applyValue(name, value, out, error)) return ParseOutcome::BAD;
    }
    // A screenshot is of the last frame run, so a run that takes one ends;
    // a touch script may say how long it runs (applyScriptHeader).
    if (!out.screenshotPath.empty() && out.frames == 0 && out.inputPath.empty()) out.frames = kScreenshotFrames;
    return ParseOutcome::RUN;
}

std::string hostUsage(const std::string& program) {
    std::ostringstream text;
    text << "Usage: " << program << " [options]\n"
         << "\n"
         << "  --data-dir DIR       keep saved progress in DIR (default: the per-user data folder)\n"
         << "  --res DIR            read the game's assets from DIR (default: res/ beside the program)\n"
         << "  --size WxH           window size in pixels (default 360x640), e.g. 540x1170\n"
         << "  --screenshot FILE    save the last frame as a PNG picture and quit\n"
         << "  --frames N           run N frames, then quit (default 30 with --screenshot)\n"
         << "  --input FILE         replay touches: lines \"FRAME down|move|up X Y\" in design\n"
         << "                       points (720 wide, origin bottom left); '#' starts a comment;\n"
         << "                       header lines \"seed N\", \"level N\" and \"frames N\" stand for\n"
         << "                       the options of the same names when these are not given\n"
         << "                       and \"size WxH\" the window it was played in; without\n"
         << "                       \"frames\" the run ends a while after the last touch\n"
         << "  --fast               run --input and --frames runs as fast as they go, not\n"
         << "                       at the game's pace of 60 frames a second\n"
         << "  --record FILE        write this session's touches to FILE as such a script\n"
         << "  --frame-times FILE   write to FILE one line each time the game ran: the number\n"
         << "                       of the frame and the milliseconds its steps (the frames\n"
         << "                       due), drawing and presenting took, and when it began\n"
         << "                       (seconds of the system's monotonic clock)\n"
         << "  --seed N             start the game's random draws from seed N (default 1)\n"
         << "  --level N            open the play scene of level N (1 to 192) directly\n"
         << "  --editor             open the level editor\n"
         << "  --renderer NAME      draw with SDL's renderer NAME (software, opengl, opengles2)\n"
         << "                       instead of choosing: auto (the default) takes the software\n"
         << "                       one where OpenGL runs on the CPU; SDL_RENDER_DRIVER does the\n"
         << "                       same; the choice is logged at start\n"
         << "  --help               show this text\n"
         << "  --version            show the program's version\n"
         << "\n"
         << "Options take their value as the next argument or after '=' (--level=3).\n"
         << "Runs with --frames, --input or --record step exactly one frame interval per frame,\n"
         << "so they give the same picture every time; in a window they keep the game's pace\n"
         << "unless --fast or --screenshot is given. At the end of a run with --frames or\n"
         << "--input one line tells how the last level played went, e.g.\n"
         << "  level 3 won stars 2 score 1230 shots-left 7 candies 3/3\n"
         << "Without a display, run under a virtual X server:\n"
         << "  xvfb-run -a -s '-screen 0 720x1280x24' " << program << " --screenshot title.png --frames 30\n";
    return text.str();
}

// For callers that want only the touches, as the host's readScript does. Header lines are still
// checked, but their values are dropped.
bool parseInputScript(const std::string& text, std::vector<ScriptedTouch>& out, std::string& error) {
    ScriptHeader header;
    return parseInputScript(text, out, header, error);
}

namespace {

// One header line; false when `name` is no header word.
bool readHeaderLine(const std::string& name, std::istringstream& fields, ScriptHeader& header, bool& good) {
    // There are two answers: the result says whether the line is a header line at all, and `good`
    // whether its value was well formed. `good` is left alone when the result is false.
    std::string value, rest;
    if (name != "seed" && name != "level" && name != "frames" && name != "size") return false;
    // Exactly one value must follow the word: "seed 5 6" is bad because a further field can still
    // be read.
    good = static_cast<bool>(fields >> value) && !(fields >> rest);
    // A seed may be 0, so it needs its own flag. Level, frames and size use 0 for "not given",
    // which is why 0 is refused for them below.
    if (good && name == "seed") good = header.hasSeed = readSeed(value, header.seed);
    if (good && name == "size") good = readSize(value, header.width, header.height);
    if (good && name == "level") good = readPositive(value, header.level);
    if (good && name == "frames") good = readPositive(value, header.frames);
    return true;
}

}  // namespace

// Touches are appended to `out`, which must be empty at the start: its being empty is what tells
// that no touch has come yet, and its last entry sets the lowest frame allowed. After a failure it
// still holds the touches read so far.
bool parseInputScript(const std::string& text, std::vector<ScriptedTouch>& out, ScriptHeader& header,
                      std::string& error) {
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::size_t hash = line.find('#');
        // Cut off before the fields are split, so a comment may also follow a touch on the same
        // line.
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        std::string frame, phase, rest;
        float x = 0, y = 0;
        if (!(fields >> frame)) continue;  // blank or comment only
        bool good = true;
        if (readHeaderLine(frame, fields, header, good)) {
            if (good && !out.empty()) {
                error = "line " + std::to_string(number) + ": \"" + frame + "\" belongs before the first touch";
                return false;
            }
            if (!good) {
                error = "line " + std::to_string(number) + ": expected \"" + frame + (frame == "size" ? " WxH" : " N") +
                        "\", got \"" + line + "\"";
                return false;
            }
            continue;
        }
        ScriptedTouch touch;
        // Frames count from 1, as the host's do. "12 down 360 640" needs both coordinates, whereas
        // "12 back" takes none: in "12 back 3 4" the 3 is read as surplus and the line is refused.
        good = readPositive(frame, touch.frame) && (fields >> phase) &&
               (phase == "back" || (fields >> x >> y)) && !(fields >> rest);
        if (good && phase == "back") touch.phase = ScriptedTouch::Phase::BACK;
        else if (good && phase == "down") touch.phase = ScriptedTouch::Phase::DOWN;
        else if (good && phase == "move") touch.phase = ScriptedTouch::Phase::MOVE;
        else if (good && phase == "up") touch.phase = ScriptedTouch::Phase::UP;
        else good = false;
        // Equal frames are allowed, so several touches can fall into one frame and keep their
        // order. The host's deliverScript walks the list once, forwards, and would deliver an
        // earlier frame placed after a later one too late.
        if (good && !out.empty() && touch.frame < out.back().frame) {
            error = "line " + std::to_string(number) + ": frames must not go back (" + frame + " after " +
                    std::to_string(out.back().frame) + ")";
            return false;
        }
        if (!good) {
            error = "line " + std::to_string(number) + ": expected \"FRAME down|move|up X Y\" or \"FRAME back\", got \"" +
                    line + "\"";
            return false;
        }
        touch.location = Vec2(x, y);
        out.push_back(touch);
    }
    return true;
}

namespace {

// A replay lays the play out as the recording did only in a window of the
// same shape: without --size it opens the recorded size.
bool applyRecordedSize(const ScriptHeader& header, HostOptions& options, std::string& error) {
    // readSize accepts no side below 1, so a width of 0 means the script has no "size" line.
    if (header.width == 0) return true;
    std::string recorded = std::to_string(header.width) + "x" + std::to_string(header.height);
    if (options.width == 0) {
        options.width = header.width;
        options.height = header.height;
        return true;
    }
    // Shapes are compared by cross-multiplying, which avoids rounding. For a 540x1170 recording,
    // 360x780 fits (360 * 1170 and 780 * 540 are both 421200), but 360x640 does not (421200
    // against 345600).
    if (static_cast<long long>(options.width) * header.height == static_cast<long long>(options.height) * header.width)
        return true;
    error = "it was played in a " + recorded + " window; a " + std::to_string(options.width) + "x" +
            std::to_string(options.height) + " one lays the play out differently (give --size " + recorded +
            " or one of its shape, or no --size)";
    return false;
}

}  // namespace

// Fills the gaps in `options` from the script named by --input; what the command line gave wins,
// except that a --size of another shape is an error. Run it after parseHostOptions and before the
// host starts.
bool applyScriptHeader(HostOptions& options, std::string& error) {
    if (options.inputPath.empty()) return true;
    const std::string name = "--input " + options.inputPath + ": ";
    std::error_code ignored;
    // On Linux a folder can be opened for reading and then yields nothing, which would look like
    // an empty script, so it is ruled out first.
    if (fs::is_directory(options.inputPath, ignored)) {
        error = name + "is a folder, not a script";
        return false;
    }
    std::ifstream file(options.inputPath);
    if (!file) {
        error = name + "cannot read it";
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    // The touches serve only to check the script and find its last frame; the host reads the file
    // again for the replay.
    std::vector<ScriptedTouch> touches;
    ScriptHeader header;
    if (!parseInputScript(text.str(), touches, header, error)) {
        error = name + error;
        return false;
    }
    // With no touch and no frame count there would be nothing to work out an end from, and the
    // host takes 0 frames as no limit.
    if (touches.empty() && header.frames == 0 && options.frames == 0) {
        error = name + "holds no touch and no \"frames\" line, so there is nothing to replay";
        return false;
    }
    if (!applyRecordedSize(header, options, error)) {
        error = name + error;
        return false;
    }
    if (!options.hasSeed && header.hasSeed) {
        options.seed = header.seed;
        options.hasSeed = true;
    }
    if (options.level == 0 && !options.levelGiven) options.level = header.level;
    // The order of these steps sets the precedence: --frames, then the script's "frames" line,
    // then the last touch. With a last touch in frame 120 and neither count given, the run lasts
    // 120 + kFramesAfterLastTouch frames, leaving time for that touch to take effect.
    if (options.frames == 0) options.frames = header.frames;
    if (options.frames == 0 && !touches.empty()) options.frames = touches.back().frame + kFramesAfterLastTouch;
    if (options.frames == 0 && !options.screenshotPath.empty()) options.frames = kScreenshotFrames;
    return true;
}

namespace {

// Empty when a file can be made or replaced at `path`.
std::string writableFileProblem(const std::string& path) {
    std::error_code ignored;
    if (fs::is_directory(path, ignored)) return "is a folder, not a file";
    // A bare name such as "shot.png" has an empty parent path, which stands for the current
    // folder.
    fs::path parent = fs::path(path).parent_path();
    if (parent.empty()) parent = ".";
    if (!fs::is_directory(parent, ignored)) return "there is no folder " + parent.string();
    bool exists = fs::exists(path, ignored);
    // An existing file must itself be writable. A new one needs a parent folder that may be both
    // written to and entered, hence W_OK and X_OK together.
    if (exists ? access(path.c_str(), W_OK) != 0 : access(parent.c_str(), W_OK | X_OK) != 0) return "cannot be written";
    return std::string();
}

}  // namespace

// runHost calls this before SDL starts, so a bad output path is reported at once and not after a
// whole session has been played. Only the first problem found is reported.
bool checkHostPaths(const HostOptions& options, std::string& error) {
    std::error_code ignored;
    if (!options.resDir.empty() && !fs::is_directory(options.resDir, ignored)) {
        error = "--res " + options.resDir + ": " +
                (fs::exists(options.resDir, ignored) ? "is a file, not the asset folder" : "no such folder");
        return false;
    }
    // Unlike --res, a data folder that does not exist yet is accepted; only something other than a
    // folder in its place is refused.
    if (!options.dataDir.empty() && fs::exists(options.dataDir, ignored) && !fs::is_directory(options.dataDir, ignored)) {
        error = "--data-dir " + options.dataDir + ": is a file, not a folder";
        return false;
    }
    // An option that names a new output file belongs in this list, or its path goes unchecked
    // until the file is written.
    for (const auto& [option, path] : {std::pair{"--record", &options.recordPath},
                                        std::pair{"--screenshot", &options.screenshotPath},
                                        std::pair{"--frame-times", &options.frameTimesPath}}) {
        if (path->empty()) continue;
        std::string problem = writableFileProblem(*path);
        if (problem.empty()) continue;
        error = std::string(option) + " " + *path + ": " + problem;
        return false;
    }
    return true;
}

// Header lines come first because parseInputScript refuses them after a touch. Zero values are
// left out because it refuses those too, except for a seed of 0, which hasSeed covers.
std::string formatInputScript(const ScriptHeader& header, const std::vector<ScriptedTouch>& touches) {
    std::ostringstream text;
    if (header.hasSeed) text << "seed " << header.seed << "\n";
    if (header.level > 0) text << "level " << header.level << "\n";
    if (header.frames > 0) text << "frames " << header.frames << "\n";
    if (header.width > 0) text << "size " << header.width << "x" << header.height << "\n";
    // Indexed by the numeric value of ScriptedTouch::Phase, so the words must stay in the order of
    // that enum.
    static const char* const kPhases[] = {"down", "move", "up", "back"};
    char line[96];
    for (const ScriptedTouch& touch : touches) {
        if (touch.phase == ScriptedTouch::Phase::BACK) {
            text << touch.frame << " back\n";
            continue;
        }
        // Two decimals match the host's asWritten, which rounds a touch the same way before the
        // game sees it while recording: 123.456 is played and written as 123.46, so the replay
        // gets the same number.
        std::snprintf(line, sizeof line, "%d %s %.2f %.2f\n", touch.frame, kPhases[static_cast<int>(touch.phase)],
                      static_cast<double>(touch.location.x), static_cast<double>(touch.location.y));
        text << line;
    }
    return text.str();
}

}  // namespace fz::sdl
