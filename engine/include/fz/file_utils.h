// File access: ordered search paths, the writable directory, full paths.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace fz {

// How reading a whole file went.
enum class ReadOutcome { OK, MISSING, NOT_A_FILE, TOO_LARGE, FAILED };

struct FileRead {
    ReadOutcome outcome = ReadOutcome::MISSING;
    std::string content;
    // For log lines: "is a folder", "cannot be read (Input/output error)", ...
    std::string problem;
    bool ok() const { return outcome == ReadOutcome::OK; }
};

// Test-only: a fault to inject. Called before each operation ("read",
// "rename", "remove", "sync", "write") on `path`; a non-zero result fails
// that operation with this errno.
using FileFaultHook = std::function<int(const char* operation, const std::string& path)>;

class FileUtils {
public:
    static FileUtils& getInstance();

    // Search paths end with '/'; relative names are tried against each in
    // order, then as given. A relative search path is taken relative to the
    // resource root (the directory set with setResourceRoot, default ".").
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    void setResourceRoot(const std::string& directory);
    // Maps a relative search path (e.g. "res") onto a directory anywhere,
    // so hosts can point the game at an asset tree of another name.
    void setSearchPathAlias(const std::string& relativePath, const std::string& directory);
    const std::string& getResourceRoot() const { return resourceRoot_; }

    // The writable directory, absolute and with trailing '/'; created when
    // set. A relative directory is taken against the current directory.
    const std::string& getWritablePath() const { return writablePath_; }
    void setWritablePath(const std::string& directory);

    // The first existing file for `name` through the search paths; absolute
    // names are used as they are. Empty when nothing exists. Results are
    // cached until purgeCachedEntries or a change of the search paths.
    std::string fullPathForFilename(const std::string& name) const;
    void purgeCachedEntries();
    bool isFileExist(const std::string& name) const;
    std::string getFileExtension(const std::string& path) const;

    // Reads `path` (as given, no search) whole when it is a regular file of
    // at most `limit` bytes. Anything else (a folder, FIFO, device or socket)
    // is refused before it is opened; a read error is reported, never thrown.
    FileRead readRegularFile(const std::string& path, std::size_t limit) const;
    // Whole file; empty when missing or unreadable (then one log line says why).
    std::string getStringFromFile(const std::string& name) const;
    std::vector<unsigned char> getDataFromFile(const std::string& name) const;
    // Writes through a newly created temporary file in the same directory
    // (never an existing name or link) renamed over the target, so a failed
    // write leaves the old file intact. False on failure, with lastProblem().
    // Below the writable directory no link is followed: a path whose folders
    // include a link is refused, here and in renameFile and removeFile.
    bool writeStringToFile(const std::string& content, const std::string& fullPath) const;
    bool renameFile(const std::string& from, const std::string& to) const;
    // Removes a file or an empty folder; true when nothing is left there.
    bool removeFile(const std::string& path) const;
    // Makes renames and removals in the directory durable. False on failure.
    bool syncDirectory(const std::string& directory) const;
    bool createDirectory(const std::string& path) const;
    // Why the last write, rename, removal or sync failed, in words.
    const std::string& lastProblem() const { return lastProblem_; }
    // What is at `path` itself, links not followed.
    bool isLink(const std::string& path) const;
    bool isPlainFile(const std::string& path) const;
    bool exists(const std::string& path) const;
    // Removes the temporaries of killed writes ("NAME.XXXXXX" beside a file
    // NAME for which `isOurs` holds) from `directory`; how many went.
    int removeStrayTemporaries(const std::string& directory,
                               const std::function<bool(const std::string& name)>& isOurs) const;

    // One program at a time per writable directory: an exclusive lock on a
    // file in it, held until the directory changes or the process ends.
    // False, with the reason, when another process holds it.
    bool lockWritableDirectory(std::string& problem);
    bool holdsWritableLock() const { return lockFd_ >= 0; }
    void unlockWritableDirectory();

    static void setFaultHookForTests(FileFaultHook hook);

private:
    std::string resolve(const std::string& searchPath) const;
    bool crossesLink(const std::string& path) const;
    bool fail(const std::string& problem) const;
    std::vector<std::string> searchPaths_;
    std::string resourceRoot_ = "./";
    std::unordered_map<std::string, std::string> aliases_;
    std::string writablePath_;
    mutable std::unordered_map<std::string, std::string> fullPathCache_;
    mutable std::string lastProblem_;
    int lockFd_ = -1;
};

}  // namespace fz
