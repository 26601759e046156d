// File access: ordered search paths, the writable directory, full paths.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace fz {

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

    // Whole file; empty when missing or unreadable.
    std::string getStringFromFile(const std::string& name) const;
    std::vector<unsigned char> getDataFromFile(const std::string& name) const;
    // Writes through a newly created temporary file in the same directory
    // (never an existing name or link) renamed over the target, so a failed
    // write leaves the old file intact. False on failure.
    bool writeStringToFile(const std::string& content, const std::string& fullPath) const;
    bool renameFile(const std::string& from, const std::string& to) const;
    // Makes renames and removals in the directory durable.
    void syncDirectory(const std::string& directory) const;
    bool createDirectory(const std::string& path) const;

private:
    std::string resolve(const std::string& searchPath) const;
    std::vector<std::string> searchPaths_;
    std::string resourceRoot_ = "./";
    std::unordered_map<std::string, std::string> aliases_;
    std::string writablePath_;
    mutable std::unordered_map<std::string, std::string> fullPathCache_;
};

}  // namespace fz
