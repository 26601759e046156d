// The layers as docs/ARCHITECTURE.md draws them, checked on the sources'
// #include lines. A header and its sources are one unit; a unit depends on
// every unit whose header it includes. No units of the game, the engine or
// the bot depend on each other in a ring, and the drawing backends reach no
// director.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = FZ_SOURCE_DIR;

// Where a quoted include is looked for besides the including file's folder.
const char* const kIncludeRoots[] = {"game",      "engine/include",     "engine/sdl/include", "engine/headless/include",
                                     "engine/web/include", "tools/bot"};
const char* const kScannedFolders[] = {"game", "engine", "tools/bot"};

std::string unitOf(const fs::path& file) {
    fs::path relative = fs::relative(file, kRoot);
    return relative.replace_extension().generic_string();
}

using Graph = std::map<std::string, std::set<std::string>>;

Graph includeGraph() {
    Graph graph;
    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    for (const char* folder : kScannedFolders)
        for (const auto& entry : fs::recursive_directory_iterator(kRoot / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".h" && ext != ".cpp") continue;
            const std::string from = unitOf(entry.path());
            graph[from];
            std::ifstream in(entry.path());
            std::string line;
            std::smatch match;
            while (std::getline(in, line)) {
                if (!std::regex_search(line, match, include)) continue;
                std::vector<fs::path> places{entry.path().parent_path() / match[1].str()};
                for (const char* root : kIncludeRoots) places.push_back(kRoot / root / match[1].str());
                for (const fs::path& place : places)
                    if (fs::exists(place)) {
                        const std::string to = unitOf(fs::canonical(place));
                        if (to != from) graph[from].insert(to);
                        break;
                    }
            }
        }
    return graph;
}

// Units that depend on each other in a ring, each ring sorted (Tarjan).
std::vector<std::vector<std::string>> rings(const Graph& graph) {
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::vector<std::string>> found;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& unit) {
        index[unit] = low[unit] = next++;
        stack.push_back(unit);
        onStack.insert(unit);
        for (const std::string& to : graph.at(unit)) {
            if (!graph.count(to)) continue;
            if (!index.count(to)) {
                visit(to);
                low[unit] = std::min(low[unit], low[to]);
            } else if (onStack.count(to)) {
                low[unit] = std::min(low[unit], index[to]);
            }
        }
        if (low[unit] != index[unit]) return;
        std::vector<std::string> ring;
        std::string member;
        do {
            member = stack.back();
            stack.pop_back();
            onStack.erase(member);
            ring.push_back(member);
        } while (member != unit);
        if (ring.size() > 1) {
            std::sort(ring.begin(), ring.end());
            found.push_back(ring);
        }
    };
    for (const auto& [unit, _] : graph)
        if (!index.count(unit)) visit(unit);
    return found;
}

std::string describe(const std::vector<std::string>& ring) {
    std::string text;
    for (const std::string& unit : ring) text += (text.empty() ? "" : ", ") + unit;
    return text;
}

}  // namespace

TEST(IncludeGraph, NoUnitsIncludeEachOtherInARing) {
    for (const std::vector<std::string>& ring : rings(includeGraph()))
        ADD_FAILURE() << "units that include each other: " << describe(ring);
}

TEST(IncludeGraph, TheDrawingBackendsReachNoDirector) {
    const Graph graph = includeGraph();
    // The hosts (sdl_host, web_host, the headless runtime) run the
    // director's frame loop; the backends that draw are handed the layout
    // they draw with and reach no director themselves.
    const std::set<std::string> drawing = {"engine/sdl/sdl_graphics", "engine/sdl/include/fz/sdl_graphics",
                                           "engine/headless/headless_graphics", "engine/web/web_graphics"};
    for (const std::string& unit : drawing) {
        ASSERT_TRUE(graph.count(unit)) << unit << " is not among the sources";
        EXPECT_EQ(graph.at(unit).count("engine/include/fz/director"), 0u) << unit << " includes the director";
    }
}
