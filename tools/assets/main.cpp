// fizzlepop-assets: draws, synthesises and writes every asset of the game
// into a res/ tree, then checks the tree against asset_list.txt.
//
//   fizzlepop-assets --out RES --list asset_list.txt --font FONT --font-license TXT
//                    --lame LAME --oggenc OGGENC [--stamp FILE] [--contact-sheet PNG]
//   fizzlepop-assets --out RES --contact-sheet PNG [--contact-filter TEXT] --pictures-only
//   (art review: only the pictures, optionally only names containing TEXT)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "asset_list.h"
#include "atlas.h"
#include "book.h"
#include "contact_sheet.h"
#include "fz/texture.h"
#include "particles.h"
#include "shell/texture_key.h"
#include "sound.h"

namespace fs = std::filesystem;

namespace {

struct Options {
    std::string out, list, font, fontLicense, lame, oggenc, stamp, contactSheet, contactFilter;
    bool picturesOnly = false;
};

// Reads the flags through a table that maps each one to the field it fills, so a new flag with a
// value needs only a new row and field. A value is taken as it stands, even if it begins with
// dashes, and a repeated flag keeps the last value. A flag at the very end with no value after it
// is reported as unknown.
bool parseArgs(int argc, char** argv, Options& o) {
    std::map<std::string, std::string*> values = {
        {"--out", &o.out},       {"--list", &o.list},     {"--font", &o.font},
        {"--font-license", &o.fontLicense}, {"--lame", &o.lame}, {"--oggenc", &o.oggenc},
        {"--stamp", &o.stamp},   {"--contact-sheet", &o.contactSheet}, {"--contact-filter", &o.contactFilter}};
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--pictures-only") {
            o.picturesOnly = true;
        } else if (values.count(arg) && i + 1 < argc) {
            *values[arg] = argv[++i];
        } else {
            std::fprintf(stderr, "fizzlepop-assets: unknown argument %s\n", arg.c_str());
            return false;
        }
    }
    if (o.out.empty()) {
        std::fprintf(stderr, "fizzlepop-assets: --out RES is required\n");
        return false;
    }
    return true;
}

// Creates the parent directories first. Their error code is not looked at; a directory that could
// not be made shows up as a stream that cannot open, and so as false.
bool writeBytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::error_code error;
    if (!path.parent_path().empty()) fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool writeText(const fs::path& path, const std::string& text) {
    return writeBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

// The length test comes first because the subtraction would wrap round for a name shorter than the
// suffix.
bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A stable nonce per file, so that repeated builds give identical files.
uint64_t nonceFor(const std::string& name) {
    uint64_t h = 1469598103934665603ull;
    // Each byte is mixed in by xor and then by a multiplication that wraps at 64 bits, so the
    // order of the characters counts. Reading them as unsigned char gives the same value whether
    // or not plain char is signed.
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    return h;
}

struct Made {
    // name -> size (0 x 0 for non-pictures); frames keyed "atlas|frame".
    std::map<std::string, std::pair<int, int>> items;
    // A second add under the same key replaces the size of the first.
    void add(const std::string& key, int w = 0, int h = 0) { items[key] = {w, h}; }
};

// Picks the encoder by extension: JPEG for .jpg, PNG for the rest. A picture is recorded only once
// its file is written, and the first failure ends the loop.
bool writePictures(const art::Book& book, const fs::path& res, Made& made) {
    for (const art::Picture& p : book.files) {
        auto bytes = endsWith(p.name, ".jpg") ? art::jpegBytes(p.surface, 90) : art::pngBytes(p.surface);
        if (!writeBytes(res / p.name, bytes)) return false;
        made.add(p.name, p.width(), p.height());
    }
    return true;
}

// Packs each atlas into one texture and writes it beside its plist: a key of ui/menu.plist gives
// ui/menu.png. Three kinds of key go into made: the plist without a size, the texture with its
// packed size, and each frame as plist|frame with the size of its source picture.
bool writeAtlases(const art::Book& book, const fs::path& res, Made& made) {
    TextureKey key = defaultTextureKey();
    for (const auto& [plist, frames] : book.atlases) {
        art::PackedAtlas atlas = art::packFrames(frames, 2048, 2);
        std::string textureName = fs::path(plist).stem().string() + ".png";
        fs::path texturePath = (res / plist).parent_path() / textureName;
        auto packed = fz::packTexture(art::pngBytes(atlas.texture), key.part, nonceFor(plist));
        if (!writeBytes(texturePath, packed) || !writeText(res / plist, art::atlasPlist(atlas, textureName)))
            return false;
        made.add(plist);
        // Recorded relative to res, because the list check compares keys as plain text.
        made.add(fs::relative(texturePath, res).string(), cairo_image_surface_get_width(atlas.texture.get()),
                 cairo_image_surface_get_height(atlas.texture.get()));
        for (const art::Picture& f : frames) made.add(plist + "|" + f.name, f.width(), f.height());
    }
    return true;
}

// Copies to fixed target names, whatever the source files are called, and overwrites, so that
// files left by an earlier run are no obstacle.
bool writeFont(const Options& o, const fs::path& res, Made& made) {
    std::error_code error;
    fs::create_directories(res / "fonts");
    fs::copy_file(o.font, res / "fonts/Comic Sans MS.ttf", fs::copy_options::overwrite_existing, error);
    if (error) {
        std::fprintf(stderr, "fizzlepop-assets: cannot copy font %s: %s\n", o.font.c_str(), error.message().c_str());
        return false;
    }
    fs::copy_file(o.fontLicense, res / "fonts/COMIC-NEUE-LICENSE.txt", fs::copy_options::overwrite_existing, error);
    if (error) {
        std::fprintf(stderr, "fizzlepop-assets: cannot copy font licence %s\n", o.fontLicense.c_str());
        return false;
    }
    made.add("fonts/Comic Sans MS.ttf");
    made.add("fonts/COMIC-NEUE-LICENSE.txt");
    return true;
}

bool writeParticles(const fs::path& res, Made& made) {
    for (const auto& [name, text] : particles::descriptions()) {
        if (!writeText(res / name, text)) return false;
        made.add(name);
    }
    return true;
}

// Every listed asset must have been made, pictures and frames at their size.
bool checkAgainstList(const std::string& listFile, const Made& made) {
    std::string error;
    auto entries = assetlist::read(listFile, error);
    // An empty result counts as failure, so a list with no entries cannot pass as checked.
    if (entries.empty()) {
        std::fprintf(stderr, "fizzlepop-assets: %s\n", error.c_str());
        return false;
    }
    // Counts mismatches instead of stopping at the first, so one run reports them all. An entry
    // with width 0 is checked for presence only.
    int missing = 0;
    for (const auto& e : entries) {
        // Must build the same key as writeAtlases does for frames.
        std::string key = e.kind == "frame" ? e.atlas + "|" + e.name : e.name;
        auto it = made.items.find(key);
        if (it == made.items.end()) {
            std::fprintf(stderr, "fizzlepop-assets: listed but not made: %s\n", key.c_str());
            ++missing;
        } else if (e.width && (it->second.first != e.width || it->second.second != e.height)) {
            std::fprintf(stderr, "fizzlepop-assets: %s is %dx%d, listed as %dx%d\n", key.c_str(), it->second.first,
                         it->second.second, e.width, e.height);
            ++missing;
        }
    }
    return missing == 0;
}

}  // namespace

// Exit code 2 means bad arguments, 1 a step that failed. The order matters: the book is drawn
// before it is written, and made has to be filled by each step before the list check reads it.
int main(int argc, char** argv) {
    Options o;
    if (!parseArgs(argc, argv, o)) return 2;
    fs::path res(o.out);
    if (!o.font.empty()) art::loadFont(o.font);

    art::Book book;
    art::drawBubbles(book);
    art::drawPlayScene(book);
    art::drawMenus(book);
    art::drawPopups(book);

    Made made;
    if (!writePictures(book, res, made) || !writeAtlases(book, res, made)) {
        std::fprintf(stderr, "fizzlepop-assets: cannot write pictures under %s\n", o.out.c_str());
        return 1;
    }
    // A filter that matches nothing makes writeContactSheet return false, which ends the run with
    // 1.
    if (!o.contactSheet.empty() && !art::writeContactSheet(book, o.contactSheet, o.contactFilter)) {
        std::fprintf(stderr, "fizzlepop-assets: cannot write contact sheet %s\n", o.contactSheet.c_str());
        return 1;
    }
    // Leaves before the list check, which would report any listed particle, font or sound file as
    // not made.
    if (o.picturesOnly) return 0;

    if (!writeParticles(res, made) || !writeFont(o, res, made)) return 1;
    std::string soundError;
    if (!sound::writeAll(res.string(), o.lame, o.oggenc, soundError)) {
        std::fprintf(stderr, "fizzlepop-assets: %s\n", soundError.c_str());
        return 1;
    }
    for (const std::string& name : sound::names()) made.add(name);

    if (!o.list.empty() && !checkAgainstList(o.list, made)) return 1;
    // Reached only when no step before it has failed, so the stamp marks a finished run.
    if (!o.stamp.empty()) writeText(o.stamp, "assets made\n");
    return 0;
}
