/*
 * Finds game files by name, reads them whole under a size limit, and replaces files through a
 * temporary copy and a rename. Lookups walk the search paths, each resolved through the aliases or
 * the resource root, and remember hits in a cache that is cleared whenever those settings change.
 * Writes, renames and removals first refuse paths that cross a link below the writable directory,
 * and on failure return false with the reason in lastProblem_. The lock is taken on the writable
 * directory, so setWritablePath has to come before lockWritableDirectory.
 */
#include "fz/file_utils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "fz/log.h"

namespace fz {

namespace {

// An empty directory stays empty rather than becoming "/", which would turn a relative lookup into
// one from the root.
std::string withTrailingSlash(const std::string& directory) {
    if (directory.empty() || directory.back() == '/') return directory;
    return directory + "/";
}

bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// stat follows links, so a link to a regular file counts here; isPlainFile uses lstat and rejects
// it.
bool isRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Cuts at the last slash: "/save/a.txt" gives "/save", "/a.txt" gives "/", and a bare "a.txt"
// gives ".", so the result can always be opened as a folder.
std::string directoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Shared by the whole process and empty unless setFaultHookForTests fills it. A nonzero answer is
// treated as the errno of a failed call, and the real call is then not made.
FileFaultHook faultHook;

// The errno a test wants `operation` on `path` to fail with, else 0.
int injectedFault(const char* operation, const std::string& path) {
    return faultHook ? faultHook(operation, path) : 0;
}

std::string errnoText(int error) { return std::strerror(error); }

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder";
    if (S_ISFIFO(mode)) return "is a FIFO";
    if (S_ISSOCK(mode)) return "is a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
    return "is not a regular file";
}

// Builds a fresh result, so bytes read before the failure are dropped and content stays empty.
FileRead readFailure(ReadOutcome outcome, const std::string& problem) {
    FileRead read;
    read.outcome = outcome;
    read.problem = problem;
    return read;
}

FileRead cannotBeRead(int error) { return readFailure(ReadOutcome::FAILED, "cannot be read (" + errnoText(error) + ")"); }

// Reads an opened regular file, at most limit + 1 bytes (it may grow while read).
FileRead readOpened(int fd, const std::string& path, std::size_t limit) {
    FileRead read;
    char buffer[65536];
    for (;;) {
        int fault = injectedFault("read", path);
        ssize_t got = fault ? -1 : ::read(fd, buffer, sizeof buffer);
        // The injected error goes into errno so that the tests below handle it like a real one.
        if (fault) errno = fault;
        // A signal interrupted the read before any byte arrived, so trying again loses nothing.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return cannotBeRead(errno);
        if (got == 0) break;
        read.content.append(buffer, static_cast<std::size_t>(got));
        // Checked after each chunk, so memory stays bounded even if the file keeps growing. A file
        // of exactly limit bytes passes.
        if (read.content.size() > limit) return readFailure(ReadOutcome::TOO_LARGE, fz::stringFormat("is over %zu bytes", limit));
    }
    read.outcome = ReadOutcome::OK;
    return read;
}

// A rename is only durable once the directory entry itself reached the disk.
bool syncDirectoryEntries(const std::string& directory, std::string& problem) {
    if (int fault = injectedFault("sync", directory)) {
        problem = errnoText(fault);
        return false;
    }
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        problem = errnoText(errno);
        return false;
    }
    bool ok = fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot sync a folder
    // Read before close, which may overwrite errno.
    if (!ok) problem = errnoText(errno);
    ::close(fd);
    return ok;
}

bool writeAll(int fd, const std::string& content) {
    std::size_t done = 0;
    // write may accept only part of the data, so each round resumes at done: with 10 bytes and a
    // first write of 4, the second starts at offset 4 and asks for 6. Empty content needs no write
    // and succeeds.
    while (done < content.size()) {
        ssize_t written = ::write(fd, content.data() + done, content.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// A fresh file under a name nobody else holds: mkstemp creates it with
// O_EXCL, so a link planted under a predictable name cannot redirect the
// write. Empty when it cannot be created, with the reason.
std::string writeFreshFileBeside(const std::string& target, const std::string& content, std::string& problem) {
    // mkstemp replaces the six X in place, so name ends up holding the real file name. The file
    // sits in the target's folder because rename cannot cross file systems.
    std::string name = target + ".XXXXXX";
    if (int fault = injectedFault("write", target)) {
        problem = errnoText(fault);
        return "";
    }
    int fd = mkstemp(&name[0]);
    if (fd < 0) {
        problem = errnoText(errno);
        return "";
    }
    // mkstemp gives access to the owner only, and the rename would carry those rights over to the
    // target.
    bool ok = fchmod(fd, 0644) == 0;
    ok = writeAll(fd, content) && ok;
    // The data has to reach the disk before the caller renames the file, or a crash could leave
    // the final name on incomplete content.
    ok = fsync(fd) == 0 && ok;
    if (!ok) problem = errnoText(errno);
    // close stands left of ok so that it runs even after an earlier step failed; with the operands
    // swapped, a failure would leak the descriptor.
    ok = ::close(fd) == 0 && ok;
    if (ok) return name;
    // problem is still empty when close was the only step to fail, so errno is its error.
    if (problem.empty()) problem = errnoText(errno);
    ::unlink(name.c_str());
    return "";
}

// "NAME.XXXXXX": six letters or digits after the last dot, as mkstemp makes them.
bool splitTemporaryName(const std::string& name, std::string& base) {
    std::size_t dot = name.rfind('.');
    // The dot and six characters make 7: in "save.dat.a1B2c3" the last dot is at 8 and the size is
    // 15, so base becomes "save.dat". A dot at 0 is refused because it would leave an empty base.
    if (dot == std::string::npos || dot == 0 || name.size() - dot != 7) return false;
    for (std::size_t i = dot + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    base = name.substr(0, dot);
    return true;
}

// Relative directories are taken against the current directory once, so
// that reads through the search paths and writes meet the same folder.
std::string absoluteDirectory(const std::string& directory) {
    if (directory.empty() || isAbsolute(directory)) return directory;
    std::string current(4096, '\0');
    // If the current directory cannot be read or does not fit the buffer, the path stays relative.
    if (!getcwd(&current[0], current.size())) return directory;
    // Cut at the null that getcwd wrote, or the padding would stay inside the path.
    current.resize(std::char_traits<char>::length(current.c_str()));
    // In /home/game, "./save" becomes "/home/game/save", while "." and "./" both become
    // "/home/game/". A leading "../" is kept as it is.
    std::string relative = directory;
    while (relative.rfind("./", 0) == 0) relative.erase(0, 2);
    if (relative == ".") relative.clear();
    return withTrailingSlash(current) + relative;
}

}  // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    // The order is kept because fullPathForFilename takes the first path that holds the file.
    for (const std::string& path : paths) searchPaths_.push_back(withTrailingSlash(path));
    // Cached hits may come from paths that are no longer listed.
    purgeCachedEntries();
}

// A path already in the list moves rather than appearing twice, so a launch
// handler that runs again does not grow the list.
void FileUtils::addSearchPath(const std::string& path, bool front) {
    // Normalized before the comparison, so "res" and "res/" count as the same path.
    std::string normalized = withTrailingSlash(path);
    searchPaths_.erase(std::remove(searchPaths_.begin(), searchPaths_.end(), normalized), searchPaths_.end());
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), normalized);
    } else {
        searchPaths_.push_back(normalized);
    }
    purgeCachedEntries();
}

void FileUtils::setResourceRoot(const std::string& directory) {
    // An empty directory means the current one.
    resourceRoot_ = directory.empty() ? "./" : withTrailingSlash(directory);
    purgeCachedEntries();
}

void FileUtils::setSearchPathAlias(const std::string& relativePath, const std::string& directory) {
    // The slash makes an alias for "res" match "res/fonts/" but not "resources/".
    std::string key = withTrailingSlash(relativePath);
    // An empty directory removes the alias.
    if (directory.empty()) {
        aliases_.erase(key);
    } else {
        aliases_[key] = withTrailingSlash(directory);
    }
    purgeCachedEntries();
}

void FileUtils::setWritablePath(const std::string& directory) {
    std::string path = withTrailingSlash(absoluteDirectory(directory));
    // The lock belongs to the old folder. Setting the same path again keeps it.
    if (path != writablePath_) unlockWritableDirectory();
    writablePath_ = path;
    // A failure is only logged; writablePath_ keeps the new value and later writes report their
    // own errors.
    if (!writablePath_.empty() && !createDirectory(writablePath_)) {
        log("cannot create the writable directory %s", writablePath_.c_str());
    }
}

std::string FileUtils::resolve(const std::string& searchPath) const {
    if (isAbsolute(searchPath)) return searchPath;
    // The longest matching alias wins, so "res/" and "res/fonts/" can differ.
    const std::pair<const std::string, std::string>* best = nullptr;
    for (const auto& alias : aliases_) {
        // compare stops at the end of searchPath, so an alias longer than the path does not match.
        bool matches = searchPath.compare(0, alias.first.size(), alias.first) == 0;
        if (matches && (!best || alias.first.size() > best->first.size())) best = &alias;
    }
    // Only the matched prefix is swapped: with "res/" mapped to "/data/hd/", "res/fonts/" becomes
    // "/data/hd/fonts/".
    if (best) return best->second + searchPath.substr(best->first.size());
    return resourceRoot_ + searchPath;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    // A hit is answered without touching the disk, so a file added later to an earlier search path
    // is seen only after a purge.
    auto cached = fullPathCache_.find(name);
    if (cached != fullPathCache_.end()) return cached->second;

    std::string found;
    if (isAbsolute(name)) {
        if (isRegularFile(name)) found = name;
    } else {
        for (const std::string& searchPath : searchPaths_) {
            std::string candidate = resolve(searchPath) + name;
            if (isRegularFile(candidate)) {
                found = candidate;
                break;
            }
        }
        // The resource root is the last resort, and it is tried even when no search path is set.
        if (found.empty() && isRegularFile(resourceRoot_ + name)) found = resourceRoot_ + name;
    }
    // Misses stay uncached: a file written later must be found without a purge.
    if (!found.empty()) fullPathCache_[name] = found;
    return found;
}

void FileUtils::purgeCachedEntries() { fullPathCache_.clear(); }

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

std::string FileUtils::getFileExtension(const std::string& path) const {
    std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "v1.2/readme" has no extension, while
    // "v1.2/A.PNG" gives ".png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot);
    // tolower is undefined for negative values other than EOF, hence the unsigned char parameter.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Checks type and size by path, then the type again on the open descriptor, because the path may
// name something else by then.
FileRead FileUtils::readRegularFile(const std::string& path, std::size_t limit) const {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // ENOTDIR means that a folder on the way is really a file, so nothing can exist below it.
        if (errno == ENOENT || errno == ENOTDIR) return readFailure(ReadOutcome::MISSING, "is missing");
        return cannotBeRead(errno);
    }
    if (!S_ISREG(info.st_mode)) return readFailure(ReadOutcome::NOT_A_FILE, kindOf(info.st_mode));
    // Spares reading a file already known to be too large; readOpened applies the same limit to
    // the bytes that really arrive.
    if (static_cast<unsigned long long>(info.st_size) > limit)
        return readFailure(ReadOutcome::TOO_LARGE, stringFormat("is over %zu bytes", limit));
    // Non-blocking, so that a FIFO swapped in after the check cannot hang the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? readFailure(ReadOutcome::MISSING, "is missing") : cannotBeRead(errno);
    FileRead read;
    // fd is open from here on, so the branches set read instead of returning, and the one close
    // below serves them all.
    if (fstat(fd, &info) != 0) {
        read = cannotBeRead(errno);
    } else if (!S_ISREG(info.st_mode)) {
        read = readFailure(ReadOutcome::NOT_A_FILE, kindOf(info.st_mode));
    } else {
        read = readOpened(fd, path, limit);
    }
    ::close(fd);
    return read;
}

namespace {

// Pictures and sounds are the largest files read whole.
constexpr std::size_t kWholeFileLimit = 256u * 1024 * 1024;

}  // namespace

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) return "";
    FileRead read = readRegularFile(path, kWholeFileLimit);
    // A file that vanished after its path was found is not logged, other failures are. The caller
    // gets an empty string in both cases and cannot tell it from an empty file.
    if (!read.ok() && read.outcome != ReadOutcome::MISSING) log("%s %s", path.c_str(), read.problem.c_str());
    return read.ok() ? read.content : "";
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& name) const {
    std::string content = getStringFromFile(name);
    return std::vector<unsigned char>(content.begin(), content.end());
}

bool FileUtils::fail(const std::string& problem) const {
    // A later success does not clear this, so the text is meaningful only right after a call
    // returned false.
    lastProblem_ = problem;
    return false;
}

// Below the writable directory, a folder of the path that is a link would
// carry the write, the rename or the removal somewhere else.
bool FileUtils::crossesLink(const std::string& path) const {
    // Only paths spelled with the writable directory as their prefix are examined.
    if (writablePath_.empty() || path.compare(0, writablePath_.size(), writablePath_) != 0) return false;
    // With "/save/" as the writable directory, "/save/a/b.txt" has only "/save/a" tested. The last
    // component is left out, since rename and remove act on a link itself and do not follow it.
    for (std::size_t slash = path.find('/', writablePath_.size()); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        if (isLink(path.substr(0, slash))) return true;
    }
    return false;
}

bool FileUtils::writeStringToFile(const std::string& content, const std::string& fullPath) const {
    if (fullPath.empty()) return fail("no file name");
    if (crossesLink(fullPath)) return fail("a folder on the way is a link");
    std::string problem;
    std::string temporary = writeFreshFileBeside(fullPath, content, problem);
    if (temporary.empty()) return fail(problem);
    int fault = injectedFault("rename", fullPath);
    if (fault || std::rename(temporary.c_str(), fullPath.c_str()) != 0) {
        problem = errnoText(fault ? fault : errno);
        ::unlink(temporary.c_str());
        return fail(problem);
    }
    // The rename has already taken effect, so false here means that fullPath has the new content
    // but may lose it in a power cut.
    if (!syncDirectoryEntries(directoryOf(fullPath), problem)) return fail(problem);
    return true;
}

// Replaces an existing target. The folder is not synced here; syncDirectory is the separate step
// for that.
bool FileUtils::renameFile(const std::string& from, const std::string& to) const {
    if (crossesLink(from) || crossesLink(to)) return fail("a folder on the way is a link");
    int fault = injectedFault("rename", to);
    if (fault || std::rename(from.c_str(), to.c_str()) != 0) return fail(errnoText(fault ? fault : errno));
    return true;
}

bool FileUtils::removeFile(const std::string& path) const {
    if (crossesLink(path)) return fail("a folder on the way is a link");
    // Removing what is not there counts as success, so the call can be repeated. exists uses
    // lstat, so a dangling link is still found and removed.
    if (!exists(path)) return true;
    int fault = injectedFault("remove", path);
    if (fault || std::remove(path.c_str()) != 0) return fail(errnoText(fault ? fault : errno));
    return true;
}

bool FileUtils::syncDirectory(const std::string& directory) const {
    std::string problem;
    return syncDirectoryEntries(directory, problem) || fail(problem);
}

bool FileUtils::isLink(const std::string& path) const {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool FileUtils::isPlainFile(const std::string& path) const {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FileUtils::exists(const std::string& path) const {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

int FileUtils::removeStrayTemporaries(const std::string& directory,
                                      const std::function<bool(const std::string& name)>& isOurs) const {
    DIR* folder = ::opendir(directory.c_str());
    if (!folder) return 0;
    // Names are collected first and removed after closedir, because it is unspecified whether
    // readdir reports entries that change during a scan.
    std::vector<std::string> stray;
    while (dirent* entry = ::readdir(folder)) {
        std::string base;
        std::string name = entry->d_name;
        // The suffix alone proves little, as "photo.backup" also ends in six letters, so isOurs
        // decides on the part before the dot. Links and folders are left alone.
        if (splitTemporaryName(name, base) && isOurs(base) && isPlainFile(withTrailingSlash(directory) + name))
            stray.push_back(name);
    }
    ::closedir(folder);
    int removed = 0;
    for (const std::string& name : stray) removed += ::unlink((withTrailingSlash(directory) + name).c_str()) == 0;
    return removed;
}

bool FileUtils::lockWritableDirectory(std::string& problem) {
    // Asking again while the lock is held succeeds without opening the file a second time.
    if (lockFd_ >= 0) return true;
    if (writablePath_.empty()) {
        problem = "there is no writable folder";
        return false;
    }
    std::string path = writablePath_ + "game.lock";
    // O_NOFOLLOW makes the open fail if game.lock is a link. O_CLOEXEC keeps a program started
    // from here from inheriting the descriptor and, with it, the lock.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        problem = "cannot open " + path + " (" + errnoText(errno) + ")";
        return false;
    }
    // LOCK_NB reports a lock held elsewhere at once instead of waiting. The lock lives with the
    // descriptor, so it ends with the process even after a crash.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved because close may change errno.
        int error = errno;
        ::close(fd);
        problem = error == EWOULDBLOCK ? "another game is running on the save folder " + writablePath_
                                       : "cannot lock " + path + " (" + errnoText(error) + ")";
        return false;
    }
    lockFd_ = fd;
    return true;
}

// Closing the descriptor drops the lock. game.lock stays on disk, and its presence alone does not
// mean that the folder is in use.
void FileUtils::unlockWritableDirectory() {
    if (lockFd_ < 0) return;
    ::close(lockFd_);
    lockFd_ = -1;
}

void FileUtils::setFaultHookForTests(FileFaultHook hook) { faultHook = std::move(hook); }

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    std::string partial;
    std::size_t start = 0;
    // Creates the folders from the left: "/a/b/" tries "/a", "/a/b" and "/a/b/", and the empty
    // part before the first slash is skipped.
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::size_t end = slash == std::string::npos ? path.size() : slash;
        partial = path.substr(0, end);
        // EEXIST is let through because another process may have made the folder in between. If
        // the name is a file instead, the final isDirectory returns false.
        if (!partial.empty() && !isDirectory(partial) && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return isDirectory(path);
}

}  // namespace fz
