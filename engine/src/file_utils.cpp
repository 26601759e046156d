#include "fz/file_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "fz/log.h"

namespace fz {

namespace {

std::string withTrailingSlash(const std::string& directory) {
    if (directory.empty() || directory.back() == '/') return directory;
    return directory + "/";
}

bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string directoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

template <typename Container>
bool readWholeFile(const std::string& path, Container& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// A rename is only durable once the directory entry itself reached the disk.
void syncDirectoryEntries(const std::string& directory) {
    FILE* dir = std::fopen(directory.c_str(), "r");
    if (!dir) return;
    fsync(fileno(dir));
    std::fclose(dir);
}

bool writeAll(int fd, const std::string& content) {
    std::size_t done = 0;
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
// write. Empty when it cannot be created.
std::string writeFreshFileBeside(const std::string& target, const std::string& content) {
    std::string name = target + ".XXXXXX";
    int fd = mkstemp(&name[0]);
    if (fd < 0) return "";
    bool ok = fchmod(fd, 0644) == 0;
    ok = writeAll(fd, content) && ok;
    ok = fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) return name;
    std::remove(name.c_str());
    return "";
}

// Relative directories are taken against the current directory once, so
// that reads through the search paths and writes meet the same folder.
std::string absoluteDirectory(const std::string& directory) {
    if (directory.empty() || isAbsolute(directory)) return directory;
    std::string current(4096, '\0');
    if (!getcwd(&current[0], current.size())) return directory;
    current.resize(std::char_traits<char>::length(current.c_str()));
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
    for (const std::string& path : paths) searchPaths_.push_back(withTrailingSlash(path));
    purgeCachedEntries();
}

// A path already in the list moves rather than appearing twice, so a launch
// handler that runs again does not grow the list.
void FileUtils::addSearchPath(const std::string& path, bool front) {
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
    resourceRoot_ = directory.empty() ? "./" : withTrailingSlash(directory);
    purgeCachedEntries();
}

void FileUtils::setSearchPathAlias(const std::string& relativePath, const std::string& directory) {
    std::string key = withTrailingSlash(relativePath);
    if (directory.empty()) {
        aliases_.erase(key);
    } else {
        aliases_[key] = withTrailingSlash(directory);
    }
    purgeCachedEntries();
}

void FileUtils::setWritablePath(const std::string& directory) {
    writablePath_ = withTrailingSlash(absoluteDirectory(directory));
    if (!writablePath_.empty() && !createDirectory(writablePath_)) {
        log("cannot create the writable directory %s", writablePath_.c_str());
    }
}

std::string FileUtils::resolve(const std::string& searchPath) const {
    if (isAbsolute(searchPath)) return searchPath;
    // The longest matching alias wins, so "res/" and "res/fonts/" can differ.
    const std::pair<const std::string, std::string>* best = nullptr;
    for (const auto& alias : aliases_) {
        bool matches = searchPath.compare(0, alias.first.size(), alias.first) == 0;
        if (matches && (!best || alias.first.size() > best->first.size())) best = &alias;
    }
    if (best) return best->second + searchPath.substr(best->first.size());
    return resourceRoot_ + searchPath;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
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
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::string content;
    std::string path = fullPathForFilename(name);
    if (path.empty() || !readWholeFile(path, content)) return "";
    return content;
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& name) const {
    std::vector<unsigned char> content;
    std::string path = fullPathForFilename(name);
    if (path.empty() || !readWholeFile(path, content)) return {};
    return content;
}

bool FileUtils::writeStringToFile(const std::string& content, const std::string& fullPath) const {
    if (fullPath.empty()) return false;
    std::string temporary = writeFreshFileBeside(fullPath, content);
    if (temporary.empty()) return false;
    if (std::rename(temporary.c_str(), fullPath.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    syncDirectoryEntries(directoryOf(fullPath));
    return true;
}

bool FileUtils::renameFile(const std::string& from, const std::string& to) const {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

void FileUtils::syncDirectory(const std::string& directory) const { syncDirectoryEntries(directory); }

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    std::string partial;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::size_t end = slash == std::string::npos ? path.size() : slash;
        partial = path.substr(0, end);
        if (!partial.empty() && !isDirectory(partial) && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return isDirectory(path);
}

}  // namespace fz
