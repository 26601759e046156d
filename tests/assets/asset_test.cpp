// The built res/ tree holds every asset the game asks for, in the form and
// size its code relies on, and every asset name quoted in the game's source
// resolves to a file or an atlas frame.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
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

// The size check comes first, so a file too short to hold the magic at that offset is a mismatch
// and not a read past the end.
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
    // A WAV file starts with RIFF, then a four-byte size, then WAVE, hence the offset of 8.
    if (endsWith(name, ".wav")) return startsWith(bytes, "RIFF") && startsWith(bytes, "WAVE", 8);
    if (endsWith(name, ".ogg")) return startsWith(bytes, "OggS");
    // An MP3 starts with an ID3 tag or directly with a frame, whose sync is eleven set bits: a
    // full 0xff and the top three bits of the next byte. For example, 0xfb & 0xe0 gives 0xe0.
    if (endsWith(name, ".mp3"))
        return startsWith(bytes, "ID3") || (bytes.size() > 1 && bytes[0] == 0xff && (bytes[1] & 0xe0) == 0xe0);
    return false;
}

// One atlas as far as loading got. When the texture cannot be unpacked, the frames are filled in
// but the size stays 0 and the picture bytes stay empty.
struct Atlas {
    std::map<std::string, fz::SpriteFrameCache::FrameInfo> frames;
    int textureWidth = 0, textureHeight = 0;
    std::vector<unsigned char> png;  // the unpacked texture
    std::string problem;  // empty when the atlas is sound
};

// Parses the frame list, then unpacks the texture it names, looked up beside the plist. Failures
// are recorded in the result instead of asserted, so one bad atlas does not stop the others from
// loading.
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
    // The packed check runs first, so a plain picture left in place of a packed one is reported
    // too.
    if (!fz::isPackedTexture(packed) || !fz::unpackTexture(packed, key.part, plain)) {
        atlas.problem = "texture " + textureName + " is not packed with the default key";
        return atlas;
    }
    if (!fz::headless::readPictureSize(plain, atlas.textureWidth, atlas.textureHeight))
        atlas.problem = "texture " + textureName + " is no picture after unpacking";
    atlas.png = std::move(plain);
    return atlas;
}

// Loads the asset list and unpacks the atlases once for the whole suite. The tests share them
// through static members and should leave them as loaded.
class AssetTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        entries = assetlist::read(LIST.string(), error);
        // With an empty list the loops in the tests would have nothing to check and would pass, so
        // this has to be a failure.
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
        // Frames have no file of their own; they are looked up inside their atlas by the next
        // test.
        if (e.kind == "frame") continue;
        SCOPED_TRACE(e.name);
        auto bytes = readBytes(RES / e.name);
        // A missing file reads as no bytes, so this one check covers both cases.
        ASSERT_FALSE(bytes.empty()) << "missing or empty";
        if (e.kind == "picture") {
            int w = 0, h = 0;
            ASSERT_TRUE(fz::headless::readPictureSize(bytes, w, h)) << "not a PNG or JPEG";
            // Compares two yes-or-no answers: a .jpg must start with the JPEG marker, and a
            // picture with another extension must not.
            EXPECT_EQ(endsWith(e.name, ".jpg"), startsWith(bytes, "\xff\xd8")) << "format differs from extension";
            EXPECT_FALSE(fz::isPackedTexture(bytes)) << "plain pictures must not be packed";
            // A width of 0 in the list means that no size is demanded.
            if (e.width) {
                EXPECT_EQ(std::make_pair(w, h), std::make_pair(e.width, e.height));
            }
        } else if (e.kind == "sound") {
            EXPECT_TRUE(soundMatchesExtension(e.name, bytes));
        } else if (e.kind == "font") {
            // OpenType fonts with CFF outlines start with OTTO, TrueType ones with the bytes 0, 1,
            // 0, 0. The explicit length 4 is needed because that text begins with a zero byte,
            // which would otherwise end it at once.
            EXPECT_TRUE(startsWith(bytes, "OTTO") || startsWith(bytes, std::string("\0\1\0\0", 4)));
        }
    }
}

TEST_F(AssetTree, AtlasesUnpackAndHoldEveryListedFrameAtItsSize) {
    for (const auto& [name, atlas] : atlases) EXPECT_EQ(atlas.problem, "") << name;
    for (const auto& e : entries) {
        if (e.kind != "frame") continue;
        SCOPED_TRACE(e.atlas + ": " + e.name);
        // An atlas name that was not loaded gets an empty entry here, so its frames are reported
        // as missing.
        const Atlas& atlas = atlases[e.atlas];
        auto it = atlas.frames.find(e.name);
        ASSERT_NE(it, atlas.frames.end()) << "frame missing";
        const fz::Rect& r = it->second.rect;
        // The bounds below take width and height as they stand, which fits only a frame stored
        // upright.
        EXPECT_FALSE(it->second.rotated);
        EXPECT_GE(r.origin.x, 0);
        EXPECT_GE(r.origin.y, 0);
        EXPECT_LE(r.origin.x + r.size.width, atlas.textureWidth);
        EXPECT_LE(r.origin.y + r.size.height, atlas.textureHeight);
        if (e.width) {
            EXPECT_EQ(std::make_pair(int(r.size.width), int(r.size.height)), std::make_pair(e.width, e.height));
        }
    }
}

TEST_F(AssetTree, AtlasFramesDoNotOverlap) {
    for (const auto& [name, atlas] : atlases) {
        std::vector<fz::Rect> rects;
        for (const auto& [frame, info] : atlas.frames) rects.push_back(info.rect);
        // Starting j after i compares each pair once and keeps a frame from being compared with
        // itself.
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const fz::Rect &a = rects[i], &b = rects[j];
                // Two rectangles are apart when, on either axis, one ends at or before the start
                // of the other. Sharing an edge is allowed: a frame at x 0 with width 10 and one
                // at x 10 pass.
                bool apart = a.origin.x + a.size.width <= b.origin.x || b.origin.x + b.size.width <= a.origin.x ||
                             a.origin.y + a.size.height <= b.origin.y || b.origin.y + b.size.height <= a.origin.y;
                // The indexes count the atlas's frames in name order, since they come from a
                // sorted map.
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
        // The texture name is taken relative to the folder of the particle file, not to the asset
        // root.
        EXPECT_TRUE(fs::exists((RES / e.name).parent_path() / texture->string)) << texture->string;
        // A burst must end by itself so that auto-removal can take it away.
        EXPECT_GT(root.find("duration")->asNumber(), 0);
    }
}

// Names quoted in the game's code: pictures, atlases, sounds and the font.
std::set<std::string> namesQuotedInGame() {
    std::set<std::string> names;
    // The name may hold no quote or line break, so a match stays within one literal, and the
    // extension must come right before the closing quote. Group 1 is the name without its quotes.
    std::regex quoted("\"([^\"\\n]*\\.(png|jpg|plist|mp3|ogg|wav|ttf))\"");
    for (const auto& file : fs::recursive_directory_iterator(fs::path(FZ_SOURCE_DIR) / "game")) {
        std::string ext = file.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::string text = readText(file.path());
        // The scan works on plain text, so a quoted name inside a comment counts as well. The set
        // folds repeated names into one.
        for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it) names.insert((*it)[1]);
    }
    return names;
}

// A printf-style name ("bar_%d.png") as a pattern over concrete names.
std::regex namePattern(const std::string& name) {
    // Turns %d into one or more digits and escapes regex signs, so "bar_%d.png" becomes
    // bar_[0-9]+\.png and matches bar_12.png but not bar_x.png. Other printf forms, such as %02d,
    // are taken literally.
    std::string pattern;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '%' && i + 1 < name.size() && name[i + 1] == 'd') {
            pattern += "[0-9]+";
            // Steps over the d as well, since the pair has been replaced as a whole.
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
    // Holds two kinds of names: file paths relative to res/ with forward slashes, as the code
    // writes them, and bare frame names from the atlases.
    std::set<std::string> known;
    for (const auto& file : fs::recursive_directory_iterator(RES))
        if (file.is_regular_file()) known.insert(fs::relative(file.path(), RES).generic_string());
    for (const auto& [name, atlas] : atlases)
        for (const auto& [frame, info] : atlas.frames) known.insert(frame);
    for (const std::string& name : namesQuotedInGame()) {
        std::regex pattern = namePattern(name);
        bool found = false;
        // The pattern must match the whole known name, so a file name without its folder does not
        // count. For a %d name, one existing number is enough.
        for (const std::string& k : known) found = found || std::regex_match(k, pattern);
        EXPECT_TRUE(found) << "\"" << name << "\" is used in game/ but is neither a file in res/ nor an atlas frame";
    }
}

// Pixels of a PNG, read with cairo.
struct Pixels {
    // Shared ownership lets Pixels be copied freely, with the surface destroyed once when the last
    // copy goes.
    std::shared_ptr<cairo_surface_t> surface;
    int width() const { return cairo_image_surface_get_width(surface.get()); }
    int height() const { return cairo_image_surface_get_height(surface.get()); }
    // Rows are found by stride, because cairo may pad them beyond the width. An ARGB32 pixel is
    // one 32-bit word with alpha in its top byte, which is byte 3 on a little-endian machine.
    // Other formats count as fully opaque.
    int alpha(int x, int y) const {
        const unsigned char* row = cairo_image_surface_get_data(surface.get()) + y * cairo_image_surface_get_stride(surface.get());
        return cairo_image_surface_get_format(surface.get()) == CAIRO_FORMAT_ARGB32 ? row[4 * x + 3] : 255;
    }
};

// Feeds the bytes to cairo from memory, so an unpacked atlas needs no temporary file. On a
// decoding error cairo returns a surface carrying an error status, not null, so callers must check
// the status before reading pixels.
Pixels readPng(const std::vector<unsigned char>& bytes) {
    struct Reader {
        const std::vector<unsigned char>* bytes;
        size_t at = 0;
    } reader{&bytes};
    // The lambda captures nothing, since cairo takes a plain function pointer; the read position
    // travels through the closure argument.
    auto read = [](void* closure, unsigned char* data, unsigned int length) {
        auto* r = static_cast<Reader*>(closure);
        // A request beyond the end fails as a whole, so a truncated PNG becomes an error status.
        if (r->at + length > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, r->bytes->data() + r->at, length);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(read, &reader);
    // Cairo asks for a flush before the pixel memory is read directly.
    cairo_surface_flush(surface);
    return Pixels{std::shared_ptr<cairo_surface_t>(surface, cairo_surface_destroy)};
}

// The opaque pixels on the outer border of the rectangle (x, y, w, h).
int opaqueBorderPixels(const Pixels& p, int x, int y, int w, int h) {
    const int clear = 40;  // the faint outer rim of a soft shadow may just reach the edge
    int count = 0;
    // The top and bottom rows include the corners.
    for (int i = 0; i < w; ++i) count += (p.alpha(x + i, y) > clear) + (p.alpha(x + i, y + h - 1) > clear);
    // The side columns leave out the first and last row, so corners are not counted again. For a 4
    // by 3 rectangle that is 8 pixels above and 2 here, the full border of 10.
    for (int j = 1; j + 1 < h; ++j) count += (p.alpha(x, y + j) > clear) + (p.alpha(x + w - 1, y + j) > clear);
    return count;
}

// Pictures meant to run to their edges: backgrounds, screen-wide strips that
// meet the screen's sides, the header that meets its top, the editor's tool
// panel that meets its bottom, the rails along the board, the stretched star
// meter column and the blast frames that cross the whole board.
bool isFullBleed(const std::string& name) {
    static const std::regex bleed(
        "bg/.*\\.jpg|bg/start_bg\\.png|bg/editor_(header|palette)\\.png|LevelList/levelsback\\.png|bar_[0-9]\\.png|header_[0-9]\\.png|"
        "boder_(left|right)_[0-9]\\.png|special_board\\.png|pause/star_value\\.png|particle/lighting_[0-9]\\.png|"
        "particle/fire_effect_[0-9]\\.png");
    // The whole name must match, so a new full-bleed picture needs its own pattern here or the
    // border test will report it.
    return std::regex_match(name, bleed);
}

TEST_F(AssetTree, NoPictureIsCutByItsOwnCanvas) {
    std::map<std::string, Pixels> textures;
    for (const auto& e : entries) {
        if (isFullBleed(e.name)) continue;
        // JPEG pictures are passed over: they have no alpha, so each border pixel would count as
        // opaque.
        if (e.kind == "picture" && endsWith(e.name, ".png")) {
            Pixels p = readPng(readBytes(RES / e.name));
            ASSERT_EQ(cairo_surface_status(p.surface.get()), CAIRO_STATUS_SUCCESS) << e.name;
            EXPECT_EQ(opaqueBorderPixels(p, 0, 0, p.width(), p.height()), 0) << e.name << " touches its border";
        } else if (e.kind == "frame") {
            // Decodes each atlas texture once and keeps it for the frames that follow.
            if (!textures.count(e.atlas)) textures[e.atlas] = readPng(atlases[e.atlas].png);
            const Pixels& p = textures[e.atlas];
            ASSERT_EQ(cairo_surface_status(p.surface.get()), CAIRO_STATUS_SUCCESS) << e.atlas;
            auto it = atlases[e.atlas].frames.find(e.name);
            if (it == atlases[e.atlas].frames.end()) continue;  // reported by the frame test
            const fz::Rect& r = it->second.rect;
            EXPECT_EQ(opaqueBorderPixels(p, int(r.origin.x), int(r.origin.y), int(r.size.width), int(r.size.height)), 0)
                << e.atlas << ": " << e.name << " touches its border";
        }
    }
}

// Levels are on a scale where 1.0 is full amplitude.
struct Loudness {
    double peak = 0, rms = 0, seconds = 0;
    double headRms = 0, tailRms = 0;  // of the first and last 0.2 s
};

// Decodes a sound with sox to mono float samples and measures it.
Loudness measure(const fs::path& file) {
    const int rate = 44100;
    // Asks for raw 32-bit floats, which the loop below reads straight into memory. The 44100
    // written here must stay equal to rate, from which the length and the edge windows are worked
    // out.
    std::string command = std::string("'") + FZ_SOX + "' '" + file.string() + "' -t f32 -c 1 -r 44100 - 2>/dev/null";
    std::vector<float> samples;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        float buffer[4096];
        size_t n;
        while ((n = fread(buffer, sizeof(float), 4096, pipe)) > 0) samples.insert(samples.end(), buffer, buffer + n);
        pclose(pipe);
    }
    // Covers from up to but not including to. An empty range gives 0 instead of dividing by zero.
    auto rmsOf = [&](size_t from, size_t to) {
        double sum = 0;
        for (size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
        return to > from ? std::sqrt(sum / (to - from)) : 0.0;
    };
    Loudness l;
    for (float s : samples) l.peak = std::max(l.peak, double(std::fabs(s)));
    l.rms = rmsOf(0, samples.size());
    l.seconds = double(samples.size()) / rate;
    // A fifth of the rate is 8820 samples, or 0.2 s. For a shorter sound the head and the tail are
    // both the whole sound.
    size_t edge = std::min(samples.size(), size_t(rate / 5));
    l.headRms = rmsOf(0, edge);
    l.tailRms = rmsOf(samples.size() - edge, samples.size());
    return l;
}

// Amplitude ratio to decibels: a ratio of 2 is about 6 dB.
double decibels(double ratio) { return 20 * std::log10(ratio); }

TEST_F(AssetTree, EffectsPlayEquallyLoudWithoutClipping) {
    // The starting values sit at opposite ends of the scale, so the first ordinary effect replaces
    // both.
    double quietest = 1, loudest = 0;
    std::string quietName, loudName;
    for (const auto& e : entries) {
        // The music is left out because it has a test of its own.
        if (e.kind != "sound" || e.name == "audio/background_music.mp3") continue;
        Loudness l = measure(RES / e.name);
        ASSERT_GT(l.seconds, 0) << e.name << " does not decode";
        EXPECT_LT(l.peak, 0.98) << e.name << " clips";
        if (l.rms < quietest) quietest = l.rms, quietName = e.name;
        if (l.rms > loudest) loudest = l.rms, loudName = e.name;
    }
    // 3 dB allows the loudest about 1.41 times the RMS of the quietest: 0.14 against 0.10 is 2.9
    // dB and passes, while 0.15 against 0.10 is 3.5 dB and fails.
    EXPECT_LE(decibels(loudest / quietest), 3.0) << loudName << " (RMS " << loudest << ") against " << quietName
                                                 << " (RMS " << quietest << ")";
}

TEST_F(AssetTree, MusicIsALongLoopThatNeverFallsSilentAtTheJoin) {
    Loudness music = measure(RES / "audio/background_music.mp3");
    EXPECT_GE(music.seconds, 90);
    EXPECT_LT(music.peak, 0.98);
    // A loop whose notes stopped before the end, or started late, would leave
    // a quiet gap where it comes round.
    EXPECT_GT(music.headRms, music.rms * 0.5);
    // Half the overall RMS is about 6 dB below it, which leaves room for a softer ending but not
    // for silence.
    EXPECT_GT(music.tailRms, music.rms * 0.5);
}

}  // namespace
