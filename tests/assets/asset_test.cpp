// The built res/ tree holds every asset the game asks for, in the form and
// size its code relies on, and every asset name quoted in the game's source
// resolves to a file or an atlas frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "../../tools/assets/asset_list.h"
#include "fz/headless.h"
#include "fz/plist.h"
#include "fz/texture.h"
#include "shell/texture_key.h"

namespace fs = std::filesystem;

namespace {

const fs::path RES = fs::path(FZ_BINARY_DIR) / "bin" / "res";
const fs::path LIST = fs::path(FZ_SOURCE_DIR) / "tools" / "assets" / "asset_list.txt";

std::vector<unsigned char> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

std::string readText(const fs::path& path) {
    auto bytes = readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

bool startsWith(const std::vector<unsigned char>& bytes, const std::string& magic, size_t at = 0) {
    if (bytes.size() < at + magic.size()) return false;
    for (size_t i = 0; i < magic.size(); ++i)
        if (bytes[at + i] != static_cast<unsigned char>(magic[i])) return false;
    return true;
}

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A sound file must be in the format its extension names, so any decoder
// picks the right codec.
bool soundMatchesExtension(const std::string& name, const std::vector<unsigned char>& bytes) {
    if (endsWith(name, ".wav")) return startsWith(bytes, "RIFF") && startsWith(bytes, "WAVE", 8);
    if (endsWith(name, ".ogg")) return startsWith(bytes, "OggS");
    if (endsWith(name, ".mp3"))
        return startsWith(bytes, "ID3") || (bytes.size() > 1 && bytes[0] == 0xff && (bytes[1] & 0xe0) == 0xe0);
    return false;
}

struct Atlas {
    std::map<std::string, fz::SpriteFrameCache::FrameInfo> frames;
    int textureWidth = 0, textureHeight = 0;
    std::string problem;  // empty when the atlas is sound
};

Atlas loadAtlas(const std::string& plistName) {
    Atlas atlas;
    std::string textureName;
    if (!fz::SpriteFrameCache::parseAtlas(readText(RES / plistName), atlas.frames, textureName)) {
        atlas.problem = "does not parse";
        return atlas;
    }
    auto packed = readBytes((RES / plistName).parent_path() / textureName);
    std::vector<unsigned char> plain;
    TextureKey key = defaultTextureKey();
    if (!fz::isPackedTexture(packed) || !fz::unpackTexture(packed, key.part, plain)) {
        atlas.problem = "texture " + textureName + " is not packed with the default key";
        return atlas;
    }
    if (!fz::headless::readPictureSize(plain, atlas.textureWidth, atlas.textureHeight))
        atlas.problem = "texture " + textureName + " is no picture after unpacking";
    return atlas;
}

class AssetTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        entries = assetlist::read(LIST.string(), error);
        ASSERT_FALSE(entries.empty()) << error;
        for (const auto& e : entries)
            if (e.kind == "atlas") atlases[e.name] = loadAtlas(e.name);
    }
    static std::vector<assetlist::Entry> entries;
    static std::map<std::string, Atlas> atlases;
};

std::vector<assetlist::Entry> AssetTree::entries;
std::map<std::string, Atlas> AssetTree::atlases;

TEST_F(AssetTree, EveryListedFileExistsInItsFormat) {
    for (const auto& e : entries) {
        if (e.kind == "frame") continue;
        SCOPED_TRACE(e.name);
        auto bytes = readBytes(RES / e.name);
        ASSERT_FALSE(bytes.empty()) << "missing or empty";
        if (e.kind == "picture") {
            int w = 0, h = 0;
            ASSERT_TRUE(fz::headless::readPictureSize(bytes, w, h)) << "not a PNG or JPEG";
            EXPECT_EQ(endsWith(e.name, ".jpg"), startsWith(bytes, "\xff\xd8")) << "format differs from extension";
            EXPECT_FALSE(fz::isPackedTexture(bytes)) << "plain pictures must not be packed";
            if (e.width) EXPECT_EQ(std::make_pair(w, h), std::make_pair(e.width, e.height));
        } else if (e.kind == "sound") {
            EXPECT_TRUE(soundMatchesExtension(e.name, bytes));
        } else if (e.kind == "font") {
            EXPECT_TRUE(startsWith(bytes, "OTTO") || startsWith(bytes, std::string("\0\1\0\0", 4)));
        }
    }
}

TEST_F(AssetTree, AtlasesUnpackAndHoldEveryListedFrameAtItsSize) {
    for (const auto& [name, atlas] : atlases) EXPECT_EQ(atlas.problem, "") << name;
    for (const auto& e : entries) {
        if (e.kind != "frame") continue;
        SCOPED_TRACE(e.atlas + ": " + e.name);
        const Atlas& atlas = atlases[e.atlas];
        auto it = atlas.frames.find(e.name);
        ASSERT_NE(it, atlas.frames.end()) << "frame missing";
        const fz::Rect& r = it->second.rect;
        EXPECT_FALSE(it->second.rotated);
        EXPECT_GE(r.origin.x, 0);
        EXPECT_GE(r.origin.y, 0);
        EXPECT_LE(r.origin.x + r.size.width, atlas.textureWidth);
        EXPECT_LE(r.origin.y + r.size.height, atlas.textureHeight);
        if (e.width) EXPECT_EQ(std::make_pair(int(r.size.width), int(r.size.height)), std::make_pair(e.width, e.height));
    }
}

TEST_F(AssetTree, AtlasFramesDoNotOverlap) {
    for (const auto& [name, atlas] : atlases) {
        std::vector<fz::Rect> rects;
        for (const auto& [frame, info] : atlas.frames) rects.push_back(info.rect);
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const fz::Rect &a = rects[i], &b = rects[j];
                bool apart = a.origin.x + a.size.width <= b.origin.x || b.origin.x + b.size.width <= a.origin.x ||
                             a.origin.y + a.size.height <= b.origin.y || b.origin.y + b.size.height <= a.origin.y;
                EXPECT_TRUE(apart) << name << ": frames " << i << " and " << j << " overlap";
            }
    }
}

TEST_F(AssetTree, ParticleDescriptionsParseAndTheirTexturesExist) {
    for (const auto& e : entries) {
        if (e.kind != "particle") continue;
        SCOPED_TRACE(e.name);
        fz::PlistValue root;
        std::string error;
        ASSERT_TRUE(fz::parsePlist(readText(RES / e.name), root, error)) << error;
        ASSERT_EQ(root.type, fz::PlistValue::Type::DICT);
        for (const char* key : {"maxParticles", "duration", "emissionRate", "lifespan", "speed", "startSize"})
            EXPECT_NE(root.find(key), nullptr) << key;
        const fz::PlistValue* texture = root.find("texture");
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(fs::exists((RES / e.name).parent_path() / texture->string)) << texture->string;
        // A burst must end by itself so that auto-removal can take it away.
        EXPECT_GT(root.find("duration")->asNumber(), 0);
    }
}

// Names quoted in the game's code: pictures, atlases, sounds and the font.
std::set<std::string> namesQuotedInGame() {
    std::set<std::string> names;
    std::regex quoted("\"([^\"\\n]*\\.(png|jpg|plist|mp3|ogg|wav|ttf))\"");
    for (const auto& file : fs::recursive_directory_iterator(fs::path(FZ_SOURCE_DIR) / "game")) {
        std::string ext = file.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::string text = readText(file.path());
        for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it) names.insert((*it)[1]);
    }
    return names;
}

// A printf-style name ("bar_%d.png") as a pattern over concrete names.
std::regex namePattern(const std::string& name) {
    std::string pattern;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '%' && i + 1 < name.size() && name[i + 1] == 'd') {
            pattern += "[0-9]+";
            ++i;
        } else if (std::string(".[]{}()*+?^$|\\").find(name[i]) != std::string::npos) {
            pattern += std::string("\\") + name[i];
        } else {
            pattern += name[i];
        }
    }
    return std::regex(pattern);
}

TEST_F(AssetTree, EveryAssetNameInTheGameSourceResolves) {
    std::set<std::string> known;
    for (const auto& file : fs::recursive_directory_iterator(RES))
        if (file.is_regular_file()) known.insert(fs::relative(file.path(), RES).generic_string());
    for (const auto& [name, atlas] : atlases)
        for (const auto& [frame, info] : atlas.frames) known.insert(frame);
    for (const std::string& name : namesQuotedInGame()) {
        std::regex pattern = namePattern(name);
        bool found = false;
        for (const std::string& k : known) found = found || std::regex_match(k, pattern);
        EXPECT_TRUE(found) << "\"" << name << "\" is used in game/ but is neither a file in res/ nor an atlas frame";
    }
}

}  // namespace
