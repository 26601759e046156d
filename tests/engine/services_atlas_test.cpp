/*
 * Checks how sprite atlases are read, from the plist text up to frames ready for drawing. The
 * first tests give the plist parser small documents and its pair and rectangle strings. The next
 * turn an atlas text into named frames and a texture name, and the last load files through the
 * frame cache, which also fetches the picture. One sample atlas serves both upper layers; its
 * damaged copies are made by cutting it short or replacing one piece. The cache tests also count
 * log lines, since each problem should be reported once.
 */
#include "fz/plist.h"
#include "fz/texture.h"
#include "services_fixture.h"

namespace services_test {
namespace {

// The three frames differ on purpose: one has all its fields, one has nothing but a rectangle
// written with spaces, and one is rotated. The texture is named without a folder, so the cache has
// to look for it beside the plist.
const char* kAtlas = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>bar_0.png</key>
        <dict>
            <key>frame</key><string>{{2,4},{100,40}}</string>
            <key>offset</key><string>{1.5,-2}</string>
            <key>rotated</key><false/>
            <key>sourceSize</key><string>{104,44}</string>
        </dict>
        <key>cannon_0.png</key>
        <dict>
            <key>frame</key><string>{ {110, 0}, {61, 61} }</string>
        </dict>
        <key>turned.png</key>
        <dict>
            <key>frame</key><string>{{0,50},{10,20}}</string>
            <key>rotated</key><true/>
        </dict>
    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key><integer>2</integer>
        <key>textureFileName</key><string>playbg.png</string>
        <key>size</key><string>{256,128}</string>
    </dict>
</dict>
</plist>
)";

TEST(Plist, ReadsEveryValueKind) {
    const char* text = R"(<plist><dict>
        <key>s</key><string>hi</string> <key>i</key><integer>-42</integer>
        <key>r</key><real>2.5</real> <key>t</key><true/> <key>f</key><false/>
        <key>d</key><date>2020-01-01T00:00:00Z</date>
        <key>a</key><array><integer>1</integer><string>2</string></array>
        <key>n</key><dict><key>k</key><string>v</string></dict>
    </dict></plist>)";
    fz::PlistValue root;
    std::string error;
    // Stops the test on failure, because the lookups below use the pointers they get without
    // checking them.
    ASSERT_TRUE(fz::parsePlist(text, root, error)) << error;
    EXPECT_EQ(root.find("s")->string, "hi");
    EXPECT_EQ(root.find("i")->integer, -42);
    EXPECT_DOUBLE_EQ(root.find("r")->asNumber(), 2.5);
    EXPECT_TRUE(root.find("t")->boolean);
    EXPECT_EQ(root.find("f")->type, fz::PlistValue::Type::BOOLEAN);
    EXPECT_FALSE(root.find("f")->boolean);
    // Dates are kept as plain text.
    EXPECT_EQ(root.find("d")->string, "2020-01-01T00:00:00Z");
    ASSERT_EQ(root.find("a")->array.size(), 2u);
    // The second element is a string, yet it can be read as a number; atlas files may write
    // numbers either way.
    EXPECT_DOUBLE_EQ(root.find("a")->array[1].asNumber(), 2.0);
    EXPECT_EQ(root.find("n")->find("k")->string, "v");
    // A missing key gives null, so a caller must check before using the result.
    EXPECT_EQ(root.find("nope"), nullptr);
}

// Each text breaks a different rule, and an empty text counts as damaged too. A failure must also
// leave a message for the caller to log.
TEST(Plist, DamagedDocumentsFailWithAnError) {
    const char* damaged[] = {
        "<plist><dict><key>a</key><string>x</string>",        // cut short
        "<plist><dict><key>a</key></dict></plist>",            // key without value
        "<plist><dict><string>x</string></dict></plist>",      // value without key
        "<plist><dict><key>a</key><integer>4x</integer></dict></plist>",
        "<plist><dict><key>a</key><blob/></dict></plist>",     // unknown element
        "",
    };
    for (const char* text : damaged) {
        fz::PlistValue root;
        std::string error;
        EXPECT_FALSE(fz::parsePlist(text, root, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

// Spaces are accepted around numbers and braces, but the braces and commas must all be there and
// nothing may follow the last brace.
TEST(Plist, PairAndRectangleForms) {
    float x = 0, y = 0, w = 0, h = 0;
    EXPECT_TRUE(fz::parsePlistVec2("{3,-4.5}", x, y));
    EXPECT_FLOAT_EQ(x, 3);
    EXPECT_FLOAT_EQ(y, -4.5f);
    EXPECT_TRUE(fz::parsePlistVec2(" { 7 , 8 } ", x, y));
    EXPECT_FLOAT_EQ(y, 8);
    EXPECT_TRUE(fz::parsePlistRect("{{1,2},{30,40}}", x, y, w, h));
    EXPECT_EQ(fz::Rect(x, y, w, h), fz::Rect(1, 2, 30, 40));
    EXPECT_TRUE(fz::parsePlistRect("{ {1, 2}, {30, 40} }", x, y, w, h));
    for (const char* bad : {"{1,2", "1,2", "{1;2}", "{1,2}x", "{,2}", ""}) {
        EXPECT_FALSE(fz::parsePlistVec2(bad, x, y)) << bad;
    }
    // In turn: a size with one number, no comma between the pairs, no inner braces, and no closing
    // brace.
    for (const char* bad : {"{{1,2},{3}}", "{{1,2}{3,4}}", "{1,2,3,4}", "{{1,2},{3,4}"}) {
        EXPECT_FALSE(fz::parsePlistRect(bad, x, y, w, h)) << bad;
    }
}

TEST(AtlasParse, FramesOffsetsSizesAndTexture) {
    std::map<std::string, fz::SpriteFrameCache::FrameInfo> frames;
    std::string texture;
    ASSERT_TRUE(fz::SpriteFrameCache::parseAtlas(kAtlas, frames, texture));
    EXPECT_EQ(texture, "playbg.png");
    ASSERT_EQ(frames.size(), 3u);
    const auto& bar = frames.at("bar_0.png");
    EXPECT_EQ(bar.rect, fz::Rect(2, 4, 100, 40));
    EXPECT_EQ(bar.offset, fz::Vec2(1.5f, -2));
    EXPECT_EQ(bar.sourceSize, fz::Size(104, 44));
    const auto& cannon = frames.at("cannon_0.png");
    EXPECT_EQ(cannon.rect, fz::Rect(110, 0, 61, 61));
    EXPECT_EQ(cannon.sourceSize, fz::Size(61, 61)) << "defaults to the rectangle's size";
    // The parser keeps rotated frames and merely flags them; leaving them out is up to the cache.
    EXPECT_TRUE(frames.at("turned.png").rotated);
}

// One fault anywhere rejects the whole atlas: the text with the bad rectangle still holds two good
// frames, and none of them may come through.
TEST(AtlasParse, DamagedAtlasYieldsNothing) {
    std::string noTexture = kAtlas;
    // 26 is the length of the key element being replaced. The new key leaves the plist well
    // formed, so just the missing texture name can make it fail.
    noTexture.replace(noTexture.find("<key>textureFileName</key>"), 26, "<key>other</key>");
    std::string badRect = kAtlas;
    badRect.replace(badRect.find("{{2,4},{100,40}}"), 16, "{{2,4},{100}}");
    // Keeps the first 300 characters, which end while elements are still open.
    std::string cut(kAtlas, 300);
    for (const std::string& text : {noTexture, badRect, cut, std::string("<plist><array/></plist>")}) {
        std::map<std::string, fz::SpriteFrameCache::FrameInfo> frames;
        // Filled beforehand to show that a failed parse clears its results instead of leaving old
        // ones behind.
        std::string texture = "stale";
        EXPECT_FALSE(fz::SpriteFrameCache::parseAtlas(text, frames, texture));
        EXPECT_TRUE(frames.empty());
        EXPECT_TRUE(texture.empty());
    }
}

using SpriteFrameCacheTest = ServicesTest;

TEST_F(SpriteFrameCacheTest, LoadsFramesWithTheTextureBesideThePlistOnce) {
    writeRes("bg/playbg.plist", kAtlas);
    // Lies in the same folder as the plist: the cache joins that folder with the name from the
    // metadata, giving the key bg/playbg.png. Its size matches the one the atlas states.
    writeRes("bg/playbg.png", asString(tinyPng(256, 128)));
    fz::SpriteFrameCache& cache = fz::SpriteFrameCache::getInstance();
    LogCapture log;
    cache.addSpriteFramesWithFile("bg/playbg.plist");
    ASSERT_TRUE(cache.isAtlasLoaded("bg/playbg.plist"));
    EXPECT_EQ(log.lines.size(), 1u) << "one line for the skipped rotated frame";

    fz::SpriteFrame* bar = cache.getSpriteFrameByName("bar_0.png");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->getTexture(), nullptr);
    EXPECT_EQ(bar->getTexture(), fz::TextureCache::getInstance().getTextureForKey("bg/playbg.png"));
    EXPECT_EQ(bar->getTexture()->getPixelsWide(), 256);
    EXPECT_EQ(bar->getRect(), fz::Rect(2, 4, 100, 40));
    EXPECT_EQ(bar->getOriginalSize(), fz::Size(104, 44));
    EXPECT_EQ(bar->getOffset(), fz::Vec2(1.5f, -2));

    cache.addSpriteFramesWithFile("bg/playbg.plist");
    // The same pointer, so frames handed out earlier stay current after a repeated load.
    EXPECT_EQ(cache.getSpriteFrameByName("bar_0.png"), bar) << "a second load is a no-op";

    // Drops the line from loading, so that the count below covers the two lookups alone.
    log.lines.clear();
    EXPECT_EQ(cache.getSpriteFrameByName("turned.png"), nullptr);
    EXPECT_EQ(cache.getSpriteFrameByName("turned.png"), nullptr);
    EXPECT_EQ(log.lines.size(), 1u) << "a missing name is reported once";
}

TEST_F(SpriteFrameCacheTest, MissingOrDamagedAtlasLogsOneLineAndAddsNothing) {
    std::string damaged = kAtlas;
    // Swaps the comma for a space, eight characters either way, so one source size can no longer
    // be read.
    damaged.replace(damaged.find("{104,44}"), 8, "{104 44}");
    writeRes("bad.plist", damaged);
    fz::SpriteFrameCache& cache = fz::SpriteFrameCache::getInstance();
    for (const char* name : {"bad.plist", "nowhere.plist"}) {
        // Made anew for each file, so the count of one applies to that file alone.
        LogCapture log;
        cache.addSpriteFramesWithFile(name);
        EXPECT_EQ(log.lines.size(), 1u) << name;
        EXPECT_FALSE(cache.isAtlasLoaded(name));
    }
    LogCapture quiet;
    // This frame is well formed inside the damaged file. Not finding it shows that nothing of a
    // rejected atlas gets into the cache.
    EXPECT_EQ(cache.getSpriteFrameByName("cannon_0.png"), nullptr);
}

}  // namespace
}  // namespace services_test
