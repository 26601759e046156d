// The desktop host: command-line options, scripted touches and the frame
// loop that drives the application object on SDL.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fz/types.h"

namespace fz::sdl {

struct HostOptions {
    std::string dataDir;         // writable directory; empty: the per-user data folder
    std::string resDir;          // asset root standing in for "res"; empty: "res" beside the program
    int width = 0, height = 0;   // window size overriding what the game asks for; 0: as asked
    std::string screenshotPath;  // saves the last frame here, then quits
    int frames = 0;              // frames to run before quitting; 0: until the window closes
    std::string inputPath;       // touch script to replay
    std::string renderer;        // SDL renderer to draw with; empty or "auto": chosen by cost
    std::string recordPath;      // writes the session's touches here as a touch script
    std::string frameTimesPath;  // writes how long each run of the game's frames took here, one a line
    // The game's random draws start from this seed (the C library's own
    // start, 1, when none is given).
    unsigned seed = 1;
    bool hasSeed = false;
    // Passed on to the game's launch handler by the program.
    int level = 0;  // 1-based level to open directly; 0: none
    bool levelGiven = false;  // --level was given (its range is the game's to check)
    bool editor = false;
    // Scripted runs in a window wait for each frame's time, so they can be
    // watched; --fast (and a run for a screenshot) runs them as fast as it can.
    bool fast = false;

    // Frames run with a fixed time step and ignore focus changes, so that
    // the same run gives the same picture.
    bool isScripted() const { return frames > 0 || !inputPath.empty(); }
    // A recorded session also steps one frame interval per frame, so that
    // its script replays it exactly.
    bool hasFixedStep() const { return isScripted() || !recordPath.empty(); }
};

enum class ParseOutcome { RUN, HELP, VERSION, BAD };
// Reads the arguments after the program name. BAD comes with a message.
ParseOutcome parseHostOptions(const std::vector<std::string>& args, HostOptions& out, std::string& error);
std::string hostUsage(const std::string& program);

// One touch of an input script, at design points. Frames count from 1; the
// touches of a frame are delivered before that frame runs.
struct ScriptedTouch {
    enum class Phase { DOWN, MOVE, UP, BACK };  // BACK: the back key (Escape), at no point
    int frame = 0;
    Phase phase = Phase::DOWN;
    Vec2 location;
};
// What a script may say about its run before its first touch, in lines
// "seed N", "level N" and "frames N".
struct ScriptHeader {
    bool hasSeed = false;
    unsigned seed = 1;
    int level = 0;
    int frames = 0;
    int width = 0, height = 0;  // "size WxH": the window it was played in; 0: not said
};
// Lines "FRAME down|move|up X Y" or "FRAME back" (the back key) after the
// header; '#' starts a comment.
// False at the first bad line, with a message naming it.
bool parseInputScript(const std::string& text, std::vector<ScriptedTouch>& out, std::string& error);
bool parseInputScript(const std::string& text, std::vector<ScriptedTouch>& out, ScriptHeader& header,
                      std::string& error);
// Reads the header of the --input script into what the command line left
// open: the seed, the level, the frame count (without one, the run ends a
// while after the last touch) and the window's shape. False with a message
// when the script cannot be read, is a folder, holds nothing, or was played
// in a window of another shape than --size asks for.
bool applyScriptHeader(HostOptions& options, std::string& error);
// The frames a script without a "frames" line runs after its last touch:
// time for the last shot to settle and the result to show.
constexpr int kFramesAfterLastTouch = 480;
// Checks the paths of the options before anything runs: the asset tree and
// the data folder are folders, the record and screenshot files can be
// written. False with a message naming the option.
bool checkHostPaths(const HostOptions& options, std::string& error);
// A touch script of a session: the header, then one line per touch.
std::string formatInputScript(const ScriptHeader& header, const std::vector<ScriptedTouch>& touches);

// Exit codes of runHost.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // SDL, the window or the screenshot failed, or the data folder is taken
constexpr int kExitUsage = 2;    // bad options or input script

// Starts SDL and the platform, calls `startCall` (which must create the
// application object), launches the application and runs frames until the
// window closes or the frame count is reached; then ends the director, so
// running scenes are torn down, and shuts SDL down.
// `atEnd`, if given, runs after the last frame while the scenes still live.
int runHost(const HostOptions& options, const std::function<void()>& startCall,
            const std::function<void()>& atEnd = nullptr);

class SdlGraphics;
// The graphics backend the host draws with (its window exists while a run
// is under way).
SdlGraphics& hostGraphics();

}  // namespace fz::sdl
