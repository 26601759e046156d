// save show / export / import: the player's progress outside the game.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "fz/file_utils.h"
#include "fz/headless.h"
#include "save/data_manager.h"
#include "save/progress_file.h"

namespace {

struct SaveOptions {
    std::string file;
    std::string dataDir;
};

// Where the desktop game keeps its saves: the per-user data folder that SDL
// chooses on Linux for organisation "Fizzlepop" and application "fizzlepop".
std::string defaultDataDir() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome) return std::string(dataHome) + "/Fizzlepop/fizzlepop/";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.local/share/Fizzlepop/fizzlepop/";
}

bool parseOptions(const Args& args, bool wantsFile, SaveOptions& options) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--data-dir" && i + 1 < args.size()) {
            options.dataDir = args[++i];
        } else if (args[i] == "--data-dir") {
            std::fprintf(stderr, "fizzlepop-tool save %s: --data-dir needs a directory\n", args[0].c_str());
            return false;
        } else if (wantsFile && options.file.empty() && !args[i].empty() && args[i].rfind("-", 0) != 0) {
            options.file = args[i];
        } else {
            std::fprintf(stderr, "fizzlepop-tool save %s: unexpected argument %s (see fizzlepop-tool save %s --help)\n",
                         args[0].c_str(), args[i].c_str(), args[0].c_str());
            return false;
        }
    }
    if (wantsFile && options.file.empty()) {
        std::fprintf(stderr, "fizzlepop-tool save %s: FILE is missing\n", args[0].c_str());
        return false;
    }
    if (options.dataDir.empty()) options.dataDir = defaultDataDir();
    if (options.dataDir.back() != '/') options.dataDir += '/';
    return true;
}

// An engine instance whose writable directory is the save folder, so the
// store loads exactly as in the game (a damaged file is kept aside there too).
fz::headless::Runtime::Options runtimeFor(const SaveOptions& options) {
    fz::headless::Runtime::Options runtime;
    runtime.writablePath = options.dataDir;
    runtime.addResSearchPath = false;
    return runtime;
}

// Reading from a folder that is not there would create it and report empty
// progress, which an import elsewhere would then take for the real thing.
bool saveFolderExists(const char* action, const SaveOptions& options) {
    std::error_code ignored;
    if (std::filesystem::is_directory(options.dataDir, ignored)) return true;
    std::fprintf(stderr, "fizzlepop-tool save %s: there is no save folder '%s'\n", action,
                 options.dataDir.c_str());
    return false;
}

// Reading commands leave every file where it is: the store opens read-only,
// so a damaged file is only reported and an unfinished import only read.
bool reportDamage(const char* action, const SaveOptions& options) {
    const std::vector<std::string>& damaged = DataManager::getInstance()->damagedFiles();
    for (const std::string& name : damaged)
        std::fprintf(stderr, "fizzlepop-tool save %s: %s%s is damaged; it was left as it is\n", action,
                     options.dataDir.c_str(), name.c_str());
    return !damaged.empty();
}

int showSaves(const SaveOptions& options) {
    if (!saveFolderExists("show", options)) return 1;
    DataManager::setReadOnly(true);
    fz::headless::Runtime runtime(runtimeFor(options));
    std::fputs(describeSaveDocuments(*DataManager::getInstance()).c_str(), stdout);
    return reportDamage("show", options) ? 1 : 0;
}

// A damaged file would be exported as its defaults, which an import would
// then take for the player's progress: nothing is written.
int exportSaves(const SaveOptions& options) {
    if (std::string problem = cli::writeProblem(options.file); !problem.empty())
        return cli::fail("save export", options.file + ": " + problem);
    if (!saveFolderExists("export", options)) return 1;
    DataManager::setReadOnly(true);
    fz::headless::Runtime runtime(runtimeFor(options));
    if (reportDamage("export", options)) {
        std::fprintf(stderr, "fizzlepop-tool save export: nothing was exported\n");
        return 1;
    }
    std::ofstream out(options.file, std::ios::binary | std::ios::trunc);
    out << exportProgress(*DataManager::getInstance());
    out.close();
    if (!out) {
        std::fprintf(stderr, "fizzlepop-tool save export: cannot write '%s'\n", options.file.c_str());
        return 1;
    }
    return 0;
}

int importSaves(const SaveOptions& options) {
    fz::FileRead read = fz::FileUtils::getInstance().readRegularFile(options.file, PROGRESS_FILE_LIMIT);
    if (read.outcome == fz::ReadOutcome::TOO_LARGE) read.problem = "is over 1 MB; an export is a few kilobytes";
    if (!read.ok()) {
        std::fprintf(stderr, "fizzlepop-tool save import: '%s' %s; nothing was changed\n", options.file.c_str(),
                     read.problem.c_str());
        return 1;
    }
    fz::headless::Runtime runtime(runtimeFor(options));
    // A game on the same folder would write its own documents over the import.
    std::string lockProblem;
    if (!fz::FileUtils::getInstance().lockWritableDirectory(lockProblem)) {
        std::fprintf(stderr, "fizzlepop-tool save import: %s; close it first; nothing was changed\n",
                     lockProblem.c_str());
        return 1;
    }
    std::string error;
    DataManager* store = DataManager::getInstance();
    if (!importProgress(*store, read.content, error)) {
        std::fprintf(stderr, "fizzlepop-tool save import: %s: %s; nothing was changed\n", options.file.c_str(),
                     error.c_str());
        return 1;
    }
    std::string problem;
    store->setSaveProblemListener([&problem](const std::string& told) { problem = told; });
    if (!store->saveData()) {
        std::fprintf(stderr,
                     "fizzlepop-tool save import: could not write the save files in '%s' (%s); the next start of "
                     "the game or of this command finishes the import or keeps the old progress\n",
                     options.dataDir.c_str(), problem.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int runSave(const Args& args) {
    if (args.empty()) {
        std::fputs("fizzlepop-tool save: say show, export FILE or import FILE (fizzlepop-tool save --help)\n", stderr);
        return 2;
    }
    const std::string& action = args[0];
    bool wantsFile = action == "export" || action == "import";
    if (!wantsFile && action != "show") {
        std::fprintf(stderr, "fizzlepop-tool save: no such command %s (fizzlepop-tool save --help lists them)\n",
                     action.c_str());
        return 2;
    }
    SaveOptions options;
    if (!parseOptions(args, wantsFile, options)) return 2;
    if (action == "show") return showSaves(options);
    if (action == "export") return exportSaves(options);
    return importSaves(options);
}
