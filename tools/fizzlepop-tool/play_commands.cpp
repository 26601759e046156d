// level play / rate / check --prove: the bot plays levels through the game.
//
// Every play is independent (its own headless runtime, its own seed), so
// --jobs spreads them over worker processes; the results come back in play
// order whatever the order they finished in, so the output does not depend
// on the number of jobs.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bot.h"
#include "cli.h"
#include "commands.h"
#include "fz/log.h"
#include "level_files.h"
#include "play/level_text.h"
#include "rating.h"
#include "save/data_manager.h"

namespace fs = std::filesystem;

namespace {

// Filled in two steps: parseBotOptions stores what the command line says, then checkBeforePlaying
// reads the target curve into it. From then on play, rate and prove get it as const. An empty path
// means that the option was not given.
struct BotOptions {
    std::string command;
    std::vector<std::string> names;
    bool all = false;
    std::string levelsDir = kBuiltInLevelsDir;
    bot::Policy policy = bot::Policy::BEST;
    int plays = 0;  // 0: the command's default
    // Play k uses seed + k in unsigned arithmetic, so a run that starts at 4294967295 goes on with
    // 0.
    unsigned seed = 1;
    int jobs = 1;
    bool json = false;
    std::string recordDir;
    std::string tablePath;
    std::string plotPath;
    std::string targetPath;
    std::string targetWinRatePath;
    double aimSpread = bot::PlayRequest().aimSpreadDegrees;
    std::vector<TargetPoint> target;  // read before the plays
};

// Which command takes which option: p(lay), r(ate), c(heck --prove).
struct OptionRule {
    const char* name;
    bool takesValue;
    const char* commands;
};

// A new option needs a row here and a line that stores it, in applyValue or, for one without a
// value, in parseBotOptions. --prove has only the row: it is accepted and nothing more, because
// runBotCommand proves whatever is neither play nor rate.
const OptionRule kOptions[] = {
    {"--policy", true, "p"},      {"--plays", true, "pr"},     {"--seed", true, "prc"},
    {"--jobs", true, "prc"},      {"--json", false, "p"},      {"--record", true, "prc"},
    {"-o", true, "r"},            {"--plot", true, "r"},       {"--target", true, "r"},
    {"--target-win-rate", true, "r"}, {"--levels-dir", true, "prc"}, {"--aim-spread", true, "pr"},
    {"--all", false, "rc"},       {"--prove", false, "c"},
};

// Matches the first letter of the command against the rule's letters, so --plot is known to "rate"
// and unknown to "play". The command must not be empty: strchr would find the terminating zero in
// every rule.
const OptionRule* ruleFor(const std::string& command, const std::string& arg) {
    for (const OptionRule& rule : kOptions)
        if (arg == rule.name && std::strchr(rule.commands, command[0])) return &rule;
    return nullptr;
}

bool readDegrees(const std::string& text, double& out) {
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // Written as a negated range so that "nan", which strtod accepts and which fails both
    // comparisons, is refused too. The test of *end refuses trailing text such as "1.5deg". On
    // failure out keeps its old value.
    if (text.empty() || *end != '\0' || !(value >= 0 && value <= 45)) return false;
    out = value;
    return true;
}

std::string commandName(const BotOptions& options) {
    return "level " + options.command + (options.command == "check" ? " --prove" : "");
}

// The false lets a bool function report and stop in one statement. Functions that return an exit
// code write "return fail(...), code": the comma drops the false and returns the code.
bool fail(const BotOptions& options, const std::string& message) {
    cli::complain(commandName(options), message);
    return false;
}

// One option's value; false with a message when it is out of range.
bool applyValue(const std::string& arg, const std::string& value, BotOptions& options) {
    long long number = 0;
    // Refused for every option, since BotOptions reads an empty path as "not given" and an empty
    // -o would silently turn into standard output.
    if (value.empty()) return fail(options, arg + " needs a value, not an empty one");
    if (arg == "--policy" && !bot::parsePolicy(value, options.policy))
        return fail(options, "--policy is best, human or random, not " + value);
    if (arg == "--plays" && !cli::readWhole(value, 1, 1000000, number))
        return fail(options, "--plays wants a number from 1 to 1000000, not " + value);
    if (arg == "--plays") options.plays = static_cast<int>(number);
    if (arg == "--seed" && !cli::readWhole(value, 0, 4294967295LL, number))
        return fail(options, "--seed wants a number from 0 to 4294967295, not " + value);
    if (arg == "--seed") options.seed = static_cast<unsigned>(number);
    if (arg == "--jobs" && !cli::readWhole(value, 1, 256, number))
        return fail(options, "--jobs wants a number from 1 to 256, not " + value);
    if (arg == "--jobs") options.jobs = static_cast<int>(number);
    if (arg == "--record") options.recordDir = value;
    if (arg == "-o") options.tablePath = value;
    if (arg == "--plot") options.plotPath = value;
    if (arg == "--target") options.targetPath = value;
    if (arg == "--target-win-rate") options.targetWinRatePath = value;
    if (arg == "--levels-dir") options.levelsDir = value;
    if (arg == "--aim-spread" && !readDegrees(value, options.aimSpread))
        return fail(options, "--aim-spread wants degrees from 0 to 45, not " + value);
    return true;
}

bool parseBotOptions(const Args& args, BotOptions& options) {
    options.command = args[0];
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const OptionRule* rule = ruleFor(options.command, arg);
        // A lone "-" and whatever cli::isNumber accepts pass on as names; anything else with a
        // leading dash must have a rule for this command.
        if (!rule && arg.size() > 1 && arg[0] == '-' && !cli::isNumber(arg))
            return fail(options, "unknown option " + arg + " (see fizzlepop-tool level " + options.command + " --help)");
        if (!rule) {
            options.names.push_back(arg);
        } else if (!rule->takesValue) {
            if (arg == "--all") options.all = true;
            if (arg == "--json") options.json = true;
        } else if (i + 1 >= args.size()) {
            return fail(options, arg + " needs a value");
        } else if (!applyValue(arg, args[++i], options)) {
            return false;
        }
    }
    return true;
}

// Everything that could fail after the plays is checked before the first:
// a rating of the whole pack takes a minute.
bool checkBeforePlaying(BotOptions& options) {
    bool target = !options.targetPath.empty(), winRate = !options.targetWinRatePath.empty();
    if (target && winRate) return fail(options, "give --target or --target-win-rate, not both");
    if ((target || winRate) && options.plotPath.empty())
        return fail(options, std::string(target ? "--target" : "--target-win-rate") +
                                 " draws on the plot: give --plot PICTURE too");
    if (options.command == "play" && options.names.size() + (options.all ? 1 : 0) > 1)
        return fail(options, "give one FILE or level number N (level rate plays several)");
    for (const std::string* path : {&options.tablePath, &options.plotPath}) {
        if (path->empty()) continue;
        if (std::string problem = cli::writeProblem(*path); !problem.empty()) return fail(options, *path + ": " + problem);
    }
    if (target || winRate) {
        const std::string& path = target ? options.targetPath : options.targetWinRatePath;
        if (std::string problem = cli::readProblem(path); !problem.empty()) return fail(options, path + ": " + problem);
        std::string problem;
        // Two kinds of problem: false stops the command, while true with a text in problem means
        // that the curve was read and the text is only a warning.
        if (!readTarget(path, winRate, options.target, problem)) return fail(options, path + ": " + problem);
        if (!problem.empty()) cli::complain(commandName(options), "warning: " + path + ": " + problem);
    }
    std::error_code ignored;
    if (options.levelsDir != kBuiltInLevelsDir && !fs::is_directory(options.levelsDir, ignored))
        return fail(options, "--levels-dir " + options.levelsDir + ": no such folder");
    if (!options.recordDir.empty())
        if (std::string problem = cli::makeFolder(options.recordDir); !problem.empty())
            return fail(options, options.recordDir + ": " + problem);
    return true;
}

// ---- the levels ----

struct Level {
    std::string path;
    int number = 1;  // the level it is played as
    std::string text;
    int shots = 0;
    int candies = 0;
};

// The level a file is played as: the number it is named after, else 1.
// False for a number outside the pack.
bool numberFromName(const std::string& name, const std::string& path, int& number, std::string& problem) {
    // "levels/37.json" gives the stem "37" and is played as level 37, "draft.json" as level 1. A
    // bare number is used as it stands, whatever path it was resolved to.
    std::string stem = cli::isNumber(name) ? name : fs::path(path).stem().string();
    number = 1;
    if (!cli::isNumber(stem)) return true;
    problem = cli::levelRangeProblem(stem);
    if (!problem.empty()) {
        if (!cli::isNumber(name)) problem = path + ": named after " + problem;
        return false;
    }
    // Relies on the range check above: stoi throws on a number too long for an int.
    number = std::stoi(stem);
    return true;
}

// 0, or the exit code: a usage error for a level number outside the pack,
// a failure for a file that cannot be played.
int loadLevel(const std::string& name, const BotOptions& options, Level& level) {
    std::string problem;
    // The order matters: levelPathFor fills level.path, and numberFromName reads it.
    if (!levelPathFor(name, options.levelsDir, level.path, problem) ||
        !numberFromName(name, level.path, level.number, problem))
        return fail(options, problem), cli::kUsage;
    LevelFile file = openLevel(level.path);
    // Problems alone do not stop the level, only an empty text does; fail is called for its
    // message and its result is dropped.
    for (const std::string& found : file.problems) fail(options, level.path + ": " + found);
    if (file.text.empty()) return cli::kFailed;
    LevelDescription description = readLevelText(file.text);
    if (!description.damage.empty())
        return fail(options, level.path + ": " + description.damage + "; the game cannot play it"), cli::kFailed;
    level.text = file.text;
    level.shots = description.shots;
    level.candies = description.candies;
    return 0;
}

int loadLevels(const BotOptions& options, std::vector<Level>& levels) {
    std::vector<std::string> names = options.names;
    if (options.all) {
        std::vector<std::string> problems;
        if (!collectSources(options.levelsDir, names, problems)) return cli::kFailed;
        for (const std::string& problem : problems) cli::complain(commandName(options), problem);
    }
    if (names.empty())
        return fail(options, options.command == "play" ? "give one FILE or level number N" : "give FILE... or --all"),
               cli::kUsage;
    for (const std::string& name : names) {
        Level level;
        if (int code = loadLevel(name, options, level)) return code;
        levels.push_back(level);
    }
    return 0;
}

// ---- playing, on several cores ----

struct Work {
    // An index into the levels vector, not a level number. Worker processes have the same vector
    // in their copy of memory, so the index means the same there.
    std::size_t level;
    bot::Policy policy;
    unsigned seed;
    double aimSpread;
};

std::string recordingName(const Level& level, const Work& work) {
    // Level 12 played by a policy named "human" with seed 5 gives "level-12-human-seed-5.txt".
    // rateLevels plays best and human from the same first seed, and the policy in the name keeps
    // those two scripts apart.
    return fz::stringFormat("level-%d-%s-seed-%u.txt", level.number, bot::policyName(work.policy), work.seed);
}

bool writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // Closed before the result is read, because buffered bytes may reach the disk only now and a
    // full disk would show up here.
    out.close();
    return static_cast<bool>(out);
}

PlayRecord playOne(bot::Bot& player, const std::vector<Level>& levels, const Work& work,
                   const std::string& recordDir) {
    const Level& level = levels[work.level];
    bot::PlayRequest request;
    request.levelText = level.text;
    request.level = level.number;
    request.policy = work.policy;
    request.seed = work.seed;
    request.record = !recordDir.empty();
    request.aimSpreadDegrees = work.aimSpread;
    bot::PlayReport report = player.play(request);
    // A script that cannot be written costs only the recording: the play's result still counts and
    // the run goes on.
    if (request.record) {
        std::string path = (fs::path(recordDir) / recordingName(level, work)).string();
        if (!writeFile(path, report.script)) cli::complain("level", path + ": cannot be written");
    }
    return PlayRecord::of(report, work.seed);
}

class Progress {
public:
    // Nothing is drawn when quiet, when standard error is not a terminal, or for fewer than two
    // plays. The last also keeps advance from dividing by a total of 0, since it tests shown_
    // first.
    Progress(std::size_t total, bool quiet) : total_(total), shown_(!quiet && isatty(fileno(stderr)) && total > 1) {}
    void advance() {
        ++done_;
        // Redrawn once per percent: a long run has tens of thousands of plays.
        if (!shown_ || (done_ * 100 / total_ == (done_ - 1) * 100 / total_ && done_ != total_)) return;
        constexpr int kWidth = 40;
        // With 50 of 200 plays done this is 40 * 50 / 200 = 10 marks, followed by 30 dots.
        int filled = static_cast<int>(kWidth * done_ / total_);
        std::fprintf(stderr, "\r[%s%s] %zu/%zu plays", std::string(filled, '#').c_str(),
                     std::string(kWidth - filled, '.').c_str(), done_, total_);
        if (done_ == total_) std::fputs("\n", stderr);
        std::fflush(stderr);
    }

private:
    std::size_t total_;
    std::size_t done_ = 0;
    bool shown_;
};

// One worker: the plays i with i % jobs == worker, one line each on `out`.
[[noreturn]] void runWorker(const std::vector<Level>& levels, const std::vector<Work>& work, int worker, int jobs,
                            const std::string& recordDir, int out) {
    {
        // Destroyed before _exit, which runs no destructors: it removes the
        // runtime's temporary directory.
        bot::Bot player;
        // Strides instead of blocks: with 3 jobs and 8 plays, worker 1 takes plays 1, 4 and 7.
        // Neighbouring plays, often of the same level, are so shared among the workers.
        for (std::size_t i = static_cast<std::size_t>(worker); i < work.size(); i += static_cast<std::size_t>(jobs)) {
            // The index goes first so that the parent can file the record whichever worker it came
            // from. The record itself must hold no "\n", which ends a line for readResults.
            std::string line = std::to_string(i) + " " + playOne(player, levels, work[i], recordDir).serialise() + "\n";
            const char* data = line.data();
            std::size_t left = line.size();
            while (left > 0) {
                // write on a pipe may take only part of the line, so the loop goes on from where
                // it stopped. A call that a signal interrupts before anything is written is simply
                // repeated.
                ssize_t written = write(out, data, left);
                if (written < 0 && errno == EINTR) continue;
                if (written <= 0) _exit(3);
                data += written;
                left -= static_cast<std::size_t>(written);
            }
        }
    }
    // _exit, not exit: the child carries copies of the parent's stdio buffers and exit handlers,
    // and must neither flush nor run them.
    _exit(0);
}

bool readResults(std::vector<int>& pipes, std::vector<PlayRecord>& results, std::vector<bool>& have,
                 Progress& progress) {
    // Holds the unfinished line of each pipe, as a read can end in the middle of a record. Slot k
    // belongs to pipes[k] throughout.
    std::vector<std::string> pending(pipes.size());
    std::size_t open = pipes.size();
    while (open > 0) {
        std::vector<pollfd> fds;
        // A closed pipe stays in the list as -1, which poll skips with revents 0, so index k means
        // the same worker in fds, pipes and pending.
        for (int fd : pipes) fds.push_back({fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (std::size_t k = 0; k < fds.size(); ++k) {
            // POLLHUP can arrive with data still in the pipe; reading goes on until read returns
            // 0, so a finished worker's last records are not lost.
            if (pipes[k] < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            ssize_t got = read(pipes[k], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                close(pipes[k]);
                pipes[k] = -1;
                --open;
                continue;
            }
            pending[k].append(buffer, static_cast<std::size_t>(got));
            std::size_t end;
            while ((end = pending[k].find('\n')) != std::string::npos) {
                std::istringstream line(pending[k].substr(0, end));
                pending[k].erase(0, end + 1);
                std::size_t index = 0;
                std::string rest;
                line >> index;
                // The rest keeps the space after the index: "17 abc" gives index 17 and " abc",
                // which is what PlayRecord::parse receives.
                std::getline(line, rest);
                if (index < results.size() && PlayRecord::parse(rest, results[index])) {
                    have[index] = true;
                    progress.advance();
                }
            }
        }
    }
    return true;
}

// Starts `jobs` workers, each with the read end of its pipe in `pipes`.
std::vector<pid_t> startWorkers(const std::vector<Level>& levels, const std::vector<Work>& work, int jobs,
                                const std::string& recordDir, std::vector<int>& pipes) {
    // Text still buffered here would be copied into each child by fork.
    std::fflush(stdout);
    std::fflush(stderr);
    std::vector<pid_t> children;
    for (int worker = 0; worker < jobs; ++worker) {
        int ends[2];
        // On a failure the workers already started are kept, and jobs stays their stride, so the
        // plays of the missing worker remain undone and runAll finds the gaps.
        if (pipe(ends) != 0) {
            std::perror("fizzlepop-tool: pipe");
            break;
        }
        pid_t child = fork();
        if (child == 0) {
            // The child keeps one end, its own write end. The read ends of earlier pipes come with
            // the fork; their write ends were closed in the parent before it.
            close(ends[0]);
            for (int fd : pipes) close(fd);
            runWorker(levels, work, worker, jobs, recordDir, ends[1]);
        }
        // The parent must drop its copy of the write end: as long as one is open, read gives no
        // end of file and readResults would wait for ever. Doing it before the next fork keeps
        // later workers from inheriting it.
        close(ends[1]);
        if (child < 0) {
            std::perror("fizzlepop-tool: fork");
            close(ends[0]);
            break;
        }
        pipes.push_back(ends[0]);
        children.push_back(child);
    }
    return children;
}

bool allExitedWell(const std::vector<pid_t>& children) {
    bool well = true;
    // Waits for each child even after a bad one, so that none is left as a zombie. A child killed
    // by a signal has no exit status, hence WIFEXITED first.
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) well = false;
    }
    return well;
}

// False when a worker failed; the plays it owed are missing.
bool runAll(const std::vector<Level>& levels, const std::vector<Work>& work, int jobs, const std::string& recordDir,
            bool quiet, std::vector<PlayRecord>& results) {
    results.assign(work.size(), PlayRecord());
    Progress progress(work.size(), quiet);
    // 5 plays with --jobs 8 start 5 workers; one more would have nothing to do. No plays at all
    // gives 0 and takes the branch below, whose loop then does nothing.
    jobs = std::min<int>(jobs, static_cast<int>(work.size()));
    if (jobs <= 1) {
        bot::Bot player;
        for (std::size_t i = 0; i < work.size(); ++i) {
            results[i] = playOne(player, levels, work[i], recordDir);
            progress.advance();
        }
        return true;
    }
    std::vector<int> pipes;
    std::vector<pid_t> children = startWorkers(levels, work, jobs, recordDir, pipes);
    std::vector<bool> have(work.size(), false);
    bool read = readResults(pipes, results, have, progress);
    // Only after the pipes are drained: a worker blocked on a full pipe cannot exit, and waiting
    // for it first would hang both.
    bool workersOk = allExitedWell(children);
    bool complete = std::all_of(have.begin(), have.end(), [](bool b) { return b; });
    if (!complete || !workersOk || !read)
        std::fputs("fizzlepop-tool: a worker process failed; some plays are missing\n", stderr);
    return complete && read;
}

bool prepareRecordDir(const BotOptions& options, const std::vector<Level>& levels) {
    if (options.recordDir.empty()) return true;
    std::string levelsOut = (fs::path(options.recordDir) / "levelsout").string();
    if (std::string problem = cli::makeFolder(levelsOut); !problem.empty()) return fail(options, levelsOut + ": " + problem);
    // The desktop program reads a level from its data directory first, so
    // `--data-dir DIR` replays the very level that was played.
    for (const Level& level : levels) {
        std::string path = (fs::path(options.recordDir) / "levelsout" / (std::to_string(level.number) + ".b")).string();
        if (!writeFile(path, DataManager::encodeData(level.text.c_str())))
            return fail(options, path + ": cannot be written");
    }
    return true;
}

// ---- level play ----

int playLevels(const BotOptions& options) {
    std::vector<Level> levels;
    if (int code = loadLevels(options, levels)) return code;
    if (levels.size() != 1) return cli::usageError(commandName(options), "give one FILE or level number N");
    if (!prepareRecordDir(options, levels)) return 1;
    const int plays = options.plays > 0 ? options.plays : 1;
    std::vector<Work> work;
    for (int k = 0; k < plays; ++k)
        work.push_back({0, options.policy, options.seed + static_cast<unsigned>(k), options.aimSpread});
    std::vector<PlayRecord> results;
    if (!runAll(levels, work, options.jobs, options.recordDir, options.json, results)) return 1;

    PlaySummary summary = PlaySummary::of(results);
    const Level& level = levels[0];
    if (options.json) {
        std::printf("%s\n", playsAsJson(level.number, level.path, bot::policyName(options.policy), options.seed,
                                        results, summary)
                                .c_str());
        // Ends here so that standard output holds the JSON object alone, without the play lines or
        // the hint about recordings.
        return 0;
    }
    for (std::size_t k = 0; k < results.size(); ++k)
        std::printf("play %zu seed %u: %s\n", k + 1, results[k].seed, results[k].describe(level.number).c_str());
    std::printf("level %d (%s), policy %s, %s from seed %u: %s\n", level.number, level.path.c_str(),
                bot::policyName(options.policy), cli::counted(plays, "play", "plays").c_str(), options.seed,
                summary.describe().c_str());
    if (!options.recordDir.empty())
        std::printf("recorded in %s; watch one with: build/bin/fizzlepop --data-dir %s --input %s\n",
                    options.recordDir.c_str(),
                    options.recordDir.c_str(),
                    (fs::path(options.recordDir) / recordingName(level, work[0])).string().c_str());
    return 0;
}

// ---- level rate ----

int rateLevels(const BotOptions& options) {
    std::vector<Level> levels;
    if (int code = loadLevels(options, levels)) return code;
    if (!prepareRecordDir(options, levels)) return 1;
    const int plays = options.plays > 0 ? options.plays : 100;
    std::vector<Work> work;
    for (std::size_t l = 0; l < levels.size(); ++l) {
        // Each level owns plays + 1 neighbouring entries, the best play first and then the human
        // ones; the summing up below counts on exactly this layout. Every level gets the same
        // seeds, so the ratings compare on equal terms.
        work.push_back({l, bot::Policy::BEST, options.seed, options.aimSpread});
        for (int k = 0; k < plays; ++k)
            work.push_back({l, bot::Policy::HUMAN, options.seed + static_cast<unsigned>(k), options.aimSpread});
    }
    std::vector<PlayRecord> results;
    if (!runAll(levels, work, options.jobs, options.recordDir, false, results)) return 1;

    std::vector<LevelRating> ratings;
    for (std::size_t l = 0; l < levels.size(); ++l) {
        // With 100 plays, level index 2 starts at 2 * 101 = 202: the best play is result 202, the
        // human ones are 203 to 302.
        auto first = results.begin() + static_cast<long>(l * (plays + 1));
        LevelRating rating;
        rating.level = levels[l].number;
        rating.shots = levels[l].shots;
        rating.candies = levels[l].candies;
        rating.best = *first;
        rating.human = PlaySummary::of(std::vector<PlayRecord>(first + 1, first + 1 + plays));
        ratings.push_back(rating);
    }
    std::string table = ratingTable(ratings, options.tablePath);
    if (options.tablePath.empty()) {
        std::fputs(table.c_str(), stdout);
    } else if (!writeFile(options.tablePath, table)) {
        return cli::fail(commandName(options), options.tablePath + ": cannot be written");
    }
    PlotCaption caption{plays, options.seed, options.aimSpread, !options.targetWinRatePath.empty()};
    // The table is already out by now, so a plot that fails costs the exit code but not the
    // ratings.
    if (!options.plotPath.empty() && !plotRatings(ratings, options.target, caption, options.plotPath))
        return cli::fail(commandName(options), options.plotPath + ": cannot be written");
    return 0;
}

// ---- level check --prove ----

int proveLevels(const BotOptions& options) {
    std::vector<Level> levels;
    if (int code = loadLevels(options, levels)) return code;
    if (!prepareRecordDir(options, levels)) return 1;
    std::vector<Work> work;
    // One entry a level, so results[l] belongs to levels[l]. The aim spread is fixed at 0 here.
    for (std::size_t l = 0; l < levels.size(); ++l) work.push_back({l, bot::Policy::BEST, options.seed, 0.0});
    std::vector<PlayRecord> results;
    if (!runAll(levels, work, options.jobs, options.recordDir, false, results)) return 1;
    int lost = 0;
    for (std::size_t l = 0; l < levels.size(); ++l) {
        if (results[l].won) continue;
        ++lost;
        std::printf("%s: not won by the best policy from seed %u (%s)\n", levels[l].path.c_str(), options.seed,
                    results[l].describe(levels[l].number).c_str());
    }
    std::printf("%s played, %d not won\n", cli::counted(static_cast<long long>(levels.size()), "level", "levels").c_str(),
                lost);
    return lost == 0 ? 0 : 1;
}

}  // namespace

int runBotCommand(const Args& args) {
    BotOptions options;
    // Both have printed their message when they return false. The order matters: the checks read
    // the paths that the parser stored.
    if (!parseBotOptions(args, options) || !checkBeforePlaying(options)) return cli::kUsage;
    if (options.command == "play") return playLevels(options);
    if (options.command == "rate") return rateLevels(options);
    return proveLevels(options);
}
