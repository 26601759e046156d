/*
 * Prints a command's error lines, turns them into exit codes, reads bounded whole numbers and
 * tests paths before work starts. Only complain() writes anything; the number and path helpers
 * hand their result back, and the caller decides whether it ends in fail() or usageError(). A path
 * check returns an empty string for success, so a non-empty one can follow the caller's own "PATH:
 * ". Each check describes the file system at the time of the call, so a later open or write still
 * needs its own test.
 */
#include "cli.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace cli {

void complain(const std::string& command, const std::string& message) {
    std::fprintf(stderr, "fizzlepop-tool %s: %s\n", command.c_str(), message.c_str());
}

int fail(const std::string& command, const std::string& message) {
    complain(command, message);
    return kFailed;
}

int usageError(const std::string& command, const std::string& message) {
    complain(command, message);
    return kUsage;
}

Args splitInlineValues(const Args& args) {
    Args out;
    for (const std::string& arg : args) {
        std::size_t equals = arg.find('=');
        // The name must have at least one letter after the dashes, so "--=x" stays whole. The
        // split is at the first '=': "--a=b=c" gives "--a" and "b=c", and "--a=" gives an empty
        // value.
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos && equals > 2) {
            out.push_back(arg.substr(0, equals));
            out.push_back(arg.substr(equals + 1));
        } else {
            out.push_back(arg);
        }
    }
    return out;
}

bool isNumber(const std::string& text) {
    // A leading minus is skipped but not counted as a digit, so "-5" is a number while "-" and ""
    // are not.
    std::size_t digits = text.rfind('-', 0) == 0 ? 1 : 0;
    return text.size() > digits && text.find_first_not_of("0123456789", digits) == std::string::npos;
}

bool readWhole(const std::string& text, long long low, long long high, long long& out) {
    // Eighteen characters stay below 10^18, which a long long holds, so atoll cannot overflow.
    // `out` keeps its old value on failure.
    if (!isNumber(text) || text.size() > 18) return false;
    long long value = std::atoll(text.c_str());
    if (value < low || value > high) return false;
    out = value;
    return true;
}

std::string levelRangeProblem(const std::string& text) {
    if (!isNumber(text)) return std::string();
    long long number = 0;
    if (readWhole(text, 1, kLevelCount, number)) return std::string();
    return "no level " + text + " (levels are 1 to " + std::to_string(kLevelCount) + ")";
}

std::string counted(long long count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string readProblem(const std::string& path) {
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    if (path.empty()) return "an empty path names no file";
    if (!fs::exists(status)) return "no such file";
    if (fs::is_directory(status)) return "is a folder, not a file";
    if (access(path.c_str(), R_OK) != 0) return std::string("cannot be read (") + std::strerror(errno) + ")";
    return std::string();
}

namespace {

std::string parentOf(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

}  // namespace

std::string writeProblem(const std::string& path) {
    std::error_code error;
    if (path.empty()) return "an empty path names no file";
    if (fs::is_directory(path, error)) return "is a folder, not a file";
    std::string parent = parentOf(path);
    if (!fs::is_directory(parent, error)) return "there is no folder " + parent;
    // An existing file needs write permission itself; a new one needs write and search permission
    // on its folder.
    if (fs::exists(path, error) ? access(path.c_str(), W_OK) != 0 : access(parent.c_str(), W_OK | X_OK) != 0)
        return std::string("cannot be written (") + std::strerror(errno) + ")";
    return std::string();
}

std::string makeFolder(const std::string& path) {
    std::error_code error;
    if (path.empty()) return "an empty path names no folder";
    if (fs::exists(path, error) && !fs::is_directory(path, error)) return "is a file, not a folder";
    fs::create_directories(path, error);
    if (error) return "cannot make the folder (" + error.message() + ")";
    // create_directories reports no error for a folder that is already there, so its permissions
    // are tested here.
    if (access(path.c_str(), W_OK | X_OK) != 0) return std::string("cannot write in it (") + std::strerror(errno) + ")";
    return std::string();
}

}  // namespace cli
