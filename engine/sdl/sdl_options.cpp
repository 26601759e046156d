#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "fz/sdl_host.h"

namespace fz::sdl {

namespace {

constexpr int kScreenshotFrames = 30;

// A whole decimal number > 0, nothing else.
bool readPositive(const std::string& text, int& out) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::atoi(text.c_str());
    return out > 0;
}

bool readSeed(const std::string& text, unsigned& out) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (value > 4294967295ULL) return false;
    out = static_cast<unsigned>(value);
    return true;
}

bool readSize(const std::string& text, int& width, int& height) {
    std::size_t x = text.find('x');
    return x != std::string::npos && readPositive(text.substr(0, x), width) && readPositive(text.substr(x + 1), height);
}

// Applies one option that takes a value. False with a message when the value is bad.
bool applyValue(const std::string& name, const std::string& value, HostOptions& out, std::string& error) {
    if (name == "--data-dir") out.dataDir = value;
    else if (name == "--res") out.resDir = value;
    else if (name == "--screenshot") out.screenshotPath = value;
    else if (name == "--input") out.inputPath = value;
    else if (name == "--record") out.recordPath = value;
    else if (name == "--renderer") {
        if (value.empty() || value.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") != std::string::npos)
            error = "--renderer wants a renderer's name, e.g. software or opengl, or auto, not \"" + value + "\"";
        else out.renderer = value;
    } else if (name == "--seed") {
        if (!readSeed(value, out.seed)) error = "--seed wants a number from 0 to 4294967295, not \"" + value + "\"";
        out.hasSeed = error.empty();
    }
    else if (name == "--size") {
        if (!readSize(value, out.width, out.height)) error = "--size wants WIDTHxHEIGHT in pixels, e.g. 540x1170, not \"" + value + "\"";
    } else if (name == "--frames") {
        if (!readPositive(value, out.frames)) error = "--frames wants a number of frames > 0, not \"" + value + "\"";
    } else if (name == "--level") {
        if (!readPositive(value, out.level)) error = "--level wants a level number from 1, not \"" + value + "\"";
    }
    return error.empty();
}

bool takesValue(const std::string& name) {
    for (const char* option : {"--data-dir", "--res", "--size", "--screenshot", "--frames", "--input", "--level",
                               "--record", "--seed", "--renderer"})
        if (name == option) return true;
    return false;
}

}  // namespace

ParseOutcome parseHostOptions(const std::vector<std::string>& args, HostOptions& out, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        std::size_t equals = name.find('=');
        if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            inlineValue = true;
        }
        if (name == "--help" || name == "-h") return ParseOutcome::HELP;
        if (name == "--editor" && !inlineValue) {
            out.editor = true;
            continue;
        }
        if (!takesValue(name)) {
            error = "unknown option \"" + args[i] + "\"";
            return ParseOutcome::BAD;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return ParseOutcome::BAD;
            }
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
         << "  --record FILE        write this session's touches to FILE as such a script\n"
         << "  --seed N             start the game's random draws from seed N (default 1)\n"
         << "  --level N            open the play scene of level N (from 1) directly\n"
         << "  --editor             open the level editor\n"
         << "  --renderer NAME      draw with SDL's renderer NAME (software, opengl, opengles2)\n"
         << "                       instead of choosing: auto (the default) takes the software\n"
         << "                       one where OpenGL runs on the CPU; SDL_RENDER_DRIVER does the\n"
         << "                       same; the choice is logged at start\n"
         << "  --help               show this text\n"
         << "\n"
         << "Runs with --frames, --input or --record step exactly one frame interval per frame,\n"
         << "so they give the same picture every time. At the end of a run with --frames or\n"
         << "--input one line tells how the last level played went, e.g.\n"
         << "  level 3 won stars 2 score 1230 shots-left 7 candies 3/3\n"
         << "Without a display, run under a virtual X server:\n"
         << "  xvfb-run -a -s '-screen 0 720x1280x24' " << program << " --screenshot title.png --frames 30\n";
    return text.str();
}

bool parseInputScript(const std::string& text, std::vector<ScriptedTouch>& out, std::string& error) {
    ScriptHeader header;
    return parseInputScript(text, out, header, error);
}

namespace {

// One header line; false when `name` is no header word.
bool readHeaderLine(const std::string& name, std::istringstream& fields, ScriptHeader& header, bool& good) {
    std::string value, rest;
    if (name != "seed" && name != "level" && name != "frames") return false;
    good = static_cast<bool>(fields >> value) && !(fields >> rest);
    if (good && name == "seed") good = header.hasSeed = readSeed(value, header.seed);
    if (good && name == "level") good = readPositive(value, header.level);
    if (good && name == "frames") good = readPositive(value, header.frames);
    return true;
}

}  // namespace

bool parseInputScript(const std::string& text, std::vector<ScriptedTouch>& out, ScriptHeader& header,
                      std::string& error) {
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::size_t hash = line.find('#');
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
                error = "line " + std::to_string(number) + ": expected \"" + frame + " N\", got \"" + line + "\"";
                return false;
            }
            continue;
        }
        ScriptedTouch touch;
        good = readPositive(frame, touch.frame) && (fields >> phase >> x >> y) && !(fields >> rest);
        if (good && phase == "down") touch.phase = ScriptedTouch::Phase::DOWN;
        else if (good && phase == "move") touch.phase = ScriptedTouch::Phase::MOVE;
        else if (good && phase == "up") touch.phase = ScriptedTouch::Phase::UP;
        else good = false;
        if (good && !out.empty() && touch.frame < out.back().frame) {
            error = "line " + std::to_string(number) + ": frames must not go back (" + frame + " after " +
                    std::to_string(out.back().frame) + ")";
            return false;
        }
        if (!good) {
            error = "line " + std::to_string(number) + ": expected \"FRAME down|move|up X Y\", got \"" + line + "\"";
            return false;
        }
        touch.location = Vec2(x, y);
        out.push_back(touch);
    }
    return true;
}

bool applyScriptHeader(HostOptions& options, std::string& error) {
    if (options.inputPath.empty()) return true;
    std::ifstream file(options.inputPath);
    if (!file) {
        error = "input script \"" + options.inputPath + "\": cannot read it";
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::vector<ScriptedTouch> touches;
    ScriptHeader header;
    if (!parseInputScript(text.str(), touches, header, error)) {
        error = "input script \"" + options.inputPath + "\": " + error;
        return false;
    }
    if (!options.hasSeed && header.hasSeed) {
        options.seed = header.seed;
        options.hasSeed = true;
    }
    if (options.level == 0) options.level = header.level;
    if (options.frames == 0) options.frames = header.frames;
    if (options.frames == 0 && !options.screenshotPath.empty()) options.frames = kScreenshotFrames;
    return true;
}

std::string formatInputScript(const ScriptHeader& header, const std::vector<ScriptedTouch>& touches) {
    std::ostringstream text;
    if (header.hasSeed) text << "seed " << header.seed << "\n";
    if (header.level > 0) text << "level " << header.level << "\n";
    if (header.frames > 0) text << "frames " << header.frames << "\n";
    static const char* const kPhases[] = {"down", "move", "up"};
    char line[96];
    for (const ScriptedTouch& touch : touches) {
        std::snprintf(line, sizeof line, "%d %s %.2f %.2f\n", touch.frame, kPhases[static_cast<int>(touch.phase)],
                      static_cast<double>(touch.location.x), static_cast<double>(touch.location.y));
        text << line;
    }
    return text.str();
}

}  // namespace fz::sdl
