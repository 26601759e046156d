/*
 * Checks file lookup, reading and replacement against real directories under a temporary root. A
 * lookup walks the search paths in order and remembers hits, while a write goes straight to the
 * path it is given, so the tests change files between calls to tell cached answers from fresh
 * ones. The file utilities are one process-wide object, and the fixture's runtime sets up its
 * paths before a test and clears them afterwards.
 */
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "fz/file_utils.h"
#include "services_fixture.h"

namespace services_test {
namespace {

using FileUtilsTest = ServicesTest;

fz::FileUtils& files() { return fz::FileUtils::getInstance(); }

TEST_F(FileUtilsTest, SearchPathsAreStoredWithTrailingSlashAndRelativeOnesResolveAgainstTheRoot) {
    // The returned path is absolute although the stored one stays relative: "res/" plus "bg/a.png"
    // becomes root + "res/bg/a.png".
    EXPECT_EQ(files().getSearchPaths(), std::vector<std::string>{"res/"});
    writeRes("bg/a.png", "packaged");
    EXPECT_EQ(files().fullPathForFilename("bg/a.png"), root + "res/bg/a.png");
    EXPECT_EQ(files().getStringFromFile("bg/a.png"), "packaged");
    // A miss is an empty string or empty data, so a caller cannot tell a missing file from an
    // empty one by the content alone.
    EXPECT_EQ(files().fullPathForFilename("bg/missing.png"), "");
    EXPECT_EQ(files().getStringFromFile("bg/missing.png"), "");
    EXPECT_TRUE(files().getDataFromFile("bg/missing.png").empty());
}

// The save store puts the writable directory first so a level file the
// player made wins over the packaged one of the same name.
TEST_F(FileUtilsTest, WritableDirectoryPutFirstWinsAndCachedLookupsNeedAPurge) {
    writeRes("levelsout/1.b", "packaged");
    const std::string writable = runtime->writablePath();
    std::vector<std::string> paths = files().getSearchPaths();
    paths.insert(paths.begin(), writable);
    files().setSearchPaths(paths);
    // This read must come before the player's file exists: it puts the packaged path in the cache,
    // which the next steps rely on.
    EXPECT_EQ(files().getStringFromFile("levelsout/1.b"), "packaged");

    writeFile(writable + "levelsout/1.b", "player");
    EXPECT_EQ(files().getStringFromFile("levelsout/1.b"), "packaged") << "the hit is cached";
    files().purgeCachedEntries();
    EXPECT_EQ(files().getStringFromFile("levelsout/1.b"), "player");
    EXPECT_EQ(files().fullPathForFilename("levelsout/1.b"), writable + "levelsout/1.b");
}

TEST_F(FileUtilsTest, ChangingSearchPathsDropsCachedLookups) {
    writeRes("x.txt", "res");
    std::string other = makeTempDir("services-other");
    writeFile(other + "x.txt", "other");
    EXPECT_EQ(files().getStringFromFile("x.txt"), "res");
    // The second argument puts the path at the front. No purge is called here, so the new answer
    // below shows that the change of paths emptied the cache itself.
    files().addSearchPath(other, true);
    EXPECT_EQ(files().getSearchPaths().front(), other);
    EXPECT_EQ(files().getStringFromFile("x.txt"), "other");
    files().addSearchPath(other, true);
    // The two are "res/" and the added directory.
    EXPECT_EQ(files().getSearchPaths().size(), 2u) << "adding a known path again does not duplicate it";
    std::filesystem::remove_all(other);
}

TEST_F(FileUtilsTest, AliasRedirectsARelativeSearchPath) {
    std::string elsewhere = makeTempDir("services-alias");
    writeFile(elsewhere + "fonts/f.ttf", "font");
    // The alias is given without its trailing slash, yet the resolved path below has one, so the
    // slash is supplied when the alias is applied.
    files().setSearchPathAlias("res", elsewhere.substr(0, elsewhere.size() - 1));
    EXPECT_EQ(files().fullPathForFilename("fonts/f.ttf"), elsewhere + "fonts/f.ttf");
    std::filesystem::remove_all(elsewhere);
}

TEST_F(FileUtilsTest, AbsoluteNamesAreUsedAsGiven) {
    std::string path = runtime->writablePath() + "season0.b";
    // An absolute name that does not exist gives an empty path. The miss is not remembered: the
    // same lookup succeeds two lines later without a purge.
    EXPECT_EQ(files().fullPathForFilename(path), "");
    writeFile(path, "data");
    EXPECT_EQ(files().fullPathForFilename(path), path);
    EXPECT_EQ(files().getStringFromFile(path), "data");
}

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    // Directory iteration has no defined order, so the names are sorted before they are compared
    // with a literal list.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FileUtilsTest, WriteReplacesTheFileAndLeavesNoTemporary) {
    std::string path = runtime->writablePath() + "season1.b";
    writeFile(path, "old");
    ASSERT_TRUE(files().writeStringToFile("new", path));
    EXPECT_EQ(readFile(path), "new");
    // Listing the whole folder catches a leftover temporary under whatever name it was given.
    EXPECT_EQ(namesIn(runtime->writablePath()), std::vector<std::string>{"season1.b"});
}

// Links planted under the names a write could use must neither carry the
// data out of the folder nor end up as the saved file.
TEST_F(FileUtilsTest, PlantedLinksDoNotRedirectAWrite) {
    const std::string dir = runtime->writablePath();
    std::string outside = makeTempDir("services-outside");
    writeFile(outside + "victim", "untouched");
    // The first name is a fixed temporary name; the other two are mkstemp-style templates taken
    // literally, which a write would hit only if it used the template without filling it in.
    for (const char* name : {"season4.b.tmp", "season4.b.XXXXXX", "season4.b.tmp.XXXXXX"})
        std::filesystem::create_symlink(outside + "victim", dir + name);

    ASSERT_TRUE(files().writeStringToFile("progress", dir + "season4.b"));
    EXPECT_EQ(readFile(outside + "victim"), "untouched");
    // is_symlink looks at the entry itself and does not follow it, so a link that became the saved
    // file would show here even if its content were right.
    EXPECT_FALSE(std::filesystem::is_symlink(dir + "season4.b"));
    EXPECT_EQ(readFile(dir + "season4.b"), "progress");
    std::filesystem::remove_all(outside);
}

// Tests run as root, where permissions do not stop a write: the failures are
// made with paths the file system itself refuses.
TEST_F(FileUtilsTest, FailedWriteKeepsTheOldFileAndCleansUp) {
    const std::string dir = runtime->writablePath();
    writeFile(dir + "plain", "i am a file");
    EXPECT_FALSE(files().writeStringToFile("x", dir + "plain/child.b")) << "parent is a regular file";
    EXPECT_FALSE(files().writeStringToFile("x", dir + "no/such/dir/file.b"));

    // The rename fails (a directory stands at the target): the temporary goes.
    std::filesystem::create_directories(dir + "taken/inner");
    // A file cannot be renamed over a directory, so the write gets as far as its temporary and
    // fails at the last step.
    EXPECT_FALSE(files().writeStringToFile("new", dir + "taken"));
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"plain", "taken"}));
    EXPECT_TRUE(std::filesystem::is_directory(dir + "taken/inner"));
}

TEST_F(FileUtilsTest, SetWritablePathCreatesNestedDirectories) {
    std::string base = makeTempDir("services-writable");
    files().setWritablePath(base + "a/b/c");
    EXPECT_EQ(files().getWritablePath(), base + "a/b/c/");
    EXPECT_TRUE(std::filesystem::is_directory(base + "a/b/c"));
    std::filesystem::remove_all(base);
}

// Reads resolve the writable directory through the search paths, writes
// open it directly: both must mean one folder whatever the current
// directory is later.
TEST_F(FileUtilsTest, RelativeWritableDirectoryIsMadeAbsoluteWhenSet) {
    std::string base = makeTempDir("services-relative");
    std::string previous = std::filesystem::current_path();
    // The current directory belongs to the whole process, so it is put back before the temporary
    // one is deleted; otherwise later tests would run in a directory that no longer exists.
    ASSERT_EQ(chdir(base.c_str()), 0);
    files().setWritablePath("./d2");
    EXPECT_EQ(files().getWritablePath(), base + "d2/");
    files().setWritablePath("d3/");
    // "d3/" lands beside d2, not inside it: a relative path is resolved against the current
    // directory and not against the previous writable path. The slash it already has is not
    // doubled.
    EXPECT_EQ(files().getWritablePath(), base + "d3/");
    ASSERT_EQ(chdir(previous.c_str()), 0);
    std::filesystem::remove_all(base);
}

TEST(FileUtilsExtension, LowerCasedWithDotAndOnlyFromTheLastComponent) {
    fz::FileUtils& f = fz::FileUtils::getInstance();
    EXPECT_EQ(f.getFileExtension("audio/Shoot.OGG"), ".ogg");
    // The dot belongs to the directory name, so a search for the last dot in the whole string
    // would wrongly give ".d/file".
    EXPECT_EQ(f.getFileExtension("dir.d/file"), "");
    EXPECT_EQ(f.getFileExtension("noext"), "");
}

TEST(RuntimeLifecycle, OwnedWritableDirectoryGoesAwayWithTheRuntime) {
    std::string writable;
    {
        fz::headless::Runtime runtime;
        // The path is copied out because the runtime is gone when it is checked again.
        writable = runtime.writablePath();
        EXPECT_TRUE(std::filesystem::is_directory(writable));
        EXPECT_EQ(fz::FileUtils::getInstance().getWritablePath(), writable);
    }
    EXPECT_FALSE(std::filesystem::exists(writable));
    EXPECT_TRUE(fz::FileUtils::getInstance().getSearchPaths().empty());
}

}  // namespace
}  // namespace services_test
