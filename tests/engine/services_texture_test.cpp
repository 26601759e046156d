/*
 * Checks the packed texture container, the size reader for PNG and JPEG headers, the headless text
 * estimate, and the texture and animation caches. The container and size tests work on byte
 * vectors in memory, while the cache tests write files through the fixture and load them by name,
 * so reading, unpacking and measuring run as one path. The caches are shared instances, and a
 * packed picture loads only after the matching key parts have been set. Counts of live textures
 * and of references show who still owns what.
 */
#include "fz/animation.h"
#include "fz/texture.h"
#include "services_fixture.h"

namespace services_test {
namespace {

const uint32_t kKey[4] = {0x01234567u, 0x89abcdefu, 0xfedcba98u, 0x76543210u};

// Since 37 is odd, the pattern (11, 48, 85, ...) repeats only after 256 bytes, so the 8-byte
// blocks of a short sample all differ and a swapped block would show.
std::vector<unsigned char> sampleBytes(std::size_t n) {
    std::vector<unsigned char> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(i * 37 + 11);
    return bytes;
}

TEST(TexturePack, RoundTripsEveryLengthAroundTheBlockSize) {
    // Covers empty input, both sides of one 8-byte block, two whole blocks and 125 blocks. The
    // nonce is two below 2^64, so the block counter has to wrap around within the 1000-byte case.
    for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 16u, 1000u}) {
        std::vector<unsigned char> plain = sampleBytes(n);
        std::vector<unsigned char> packed = fz::packTexture(plain, kKey, 0xfffffffffffffffeull);
        // A 16-byte header precedes a payload as long as the input: no padding, even for a partial
        // last block.
        ASSERT_EQ(packed.size(), n + 16);
        EXPECT_TRUE(fz::isPackedTexture(packed));
        EXPECT_EQ(packed[4], static_cast<unsigned char>(n & 0xff)) << "length is little-endian";
        std::vector<unsigned char> back;
        ASSERT_TRUE(fz::unpackTexture(packed, kKey, back)) << n;
        EXPECT_EQ(back, plain) << n;
    }
}

TEST(TexturePack, PayloadDependsOnKeyAndNonce) {
    std::vector<unsigned char> plain = sampleBytes(64);
    std::vector<unsigned char> a = fz::packTexture(plain, kKey, 1);
    std::vector<unsigned char> b = fz::packTexture(plain, kKey, 2);
    // One flipped bit in the last key word must be enough to change the payload.
    uint32_t otherKey[4] = {kKey[0], kKey[1], kKey[2], kKey[3] ^ 1u};
    std::vector<unsigned char> c = fz::packTexture(plain, otherKey, 1);
    // The header is left out of each comparison, so a difference there cannot satisfy the check.
    EXPECT_NE(std::vector<unsigned char>(a.begin() + 16, a.end()), plain);
    EXPECT_NE(std::vector<unsigned char>(a.begin() + 16, a.end()), std::vector<unsigned char>(b.begin() + 16, b.end()));
    EXPECT_NE(std::vector<unsigned char>(a.begin() + 16, a.end()), std::vector<unsigned char>(c.begin() + 16, c.end()));
    // Counter mode: nonce 2's first block is nonce 1's second block.
    for (int i = 0; i < 8; ++i) {
        // XOR with the plain bytes leaves the bare key stream. Offset 24 is the 16-byte header
        // plus one 8-byte block.
        EXPECT_EQ(a[24 + i] ^ plain[8 + i], b[16 + i] ^ plain[i]) << i;
    }
}

TEST(TexturePack, DamagedContainersAreRejected) {
    // 20 bytes pack into 36. The variants are 15 bytes (one short of a header), 35 and 37 bytes
    // (the stored length no longer fits exactly), and a changed first byte.
    std::vector<unsigned char> good = fz::packTexture(sampleBytes(20), kKey, 5);
    std::vector<unsigned char> shortHeader(good.begin(), good.begin() + 15);
    std::vector<unsigned char> truncated(good.begin(), good.end() - 1);
    std::vector<unsigned char> longer = good;
    longer.push_back(0);
    std::vector<unsigned char> badMagic = good;
    badMagic[0] = 'X';
    for (const auto& bytes : {shortHeader, truncated, longer, badMagic}) {
        // Starts filled, to prove that a failed unpack clears the output instead of leaving old
        // bytes in it.
        std::vector<unsigned char> out = {1, 2, 3};
        EXPECT_FALSE(fz::unpackTexture(bytes, kKey, out));
        EXPECT_TRUE(out.empty());
    }
}

TEST(PictureSize, ReadsPngAndBothJpegFrameKinds) {
    int w = 0, h = 0;
    ASSERT_TRUE(fz::headless::readPictureSize(tinyPng(61, 1280), w, h));
    EXPECT_EQ(w, 61);
    EXPECT_EQ(h, 1280);

    // SOI, an APP0 segment to skip, then the frame header.
    for (unsigned char sof : {0xc0, 0xc2}) {
        // The APP0 length 0x0006 counts its own two bytes plus "JFIF". In the frame header the
        // height comes before the width: 0x0140 is 320 and 0x02d0 is 720.
        std::vector<unsigned char> jpeg = {0xff, 0xd8, 0xff, 0xe0, 0x00, 0x06, 'J', 'F', 'I', 'F',
                                           0xff, sof,  0x00, 0x11, 0x08, 0x01, 0x40, 0x02, 0xd0, 0x03};
        // The frame header declares 17 bytes, of which 8 are written above; the zeros supply the
        // other 9 and a few more.
        jpeg.resize(jpeg.size() + 12, 0);
        ASSERT_TRUE(fz::headless::readPictureSize(jpeg, w, h)) << int(sof);
        EXPECT_EQ(w, 720);
        EXPECT_EQ(h, 320);
    }
}

TEST(PictureSize, OtherBytesAreNoPicture) {
    std::vector<unsigned char> png = tinyPng(10, 10);
    // 20 bytes end right after the width (8 signature, 4 length, 4 type, 4 width), so the height
    // is absent.
    std::vector<unsigned char> cutPng(png.begin(), png.begin() + 20);
    // The scan segment 0xda arrives before any frame header, so no size can follow.
    std::vector<unsigned char> scanFirst = {0xff, 0xd8, 0xff, 0xda, 0x00, 0x04, 0, 0};
    // This segment claims 0x4000 bytes, far past the end of the data; skipping it must not read
    // beyond the buffer.
    std::vector<unsigned char> overlong = {0xff, 0xd8, 0xff, 0xe0, 0x40, 0x00, 0, 0};
    std::vector<unsigned char> text = {'h', 'e', 'l', 'l', 'o'};
    int w = -1, h = -1;
    for (const auto& bytes : {cutPng, scanFirst, overlong, text, std::vector<unsigned char>()}) {
        EXPECT_FALSE(fz::headless::readPictureSize(bytes, w, h));
    }
}

TEST(HeadlessText, EstimatesFromCodePointsAndLines) {
    fz::headless::HeadlessGraphics graphics;
    fz::TextStyle style;
    style.fontSize = 20;
    fz::BackendTexture out;
    ASSERT_TRUE(graphics.createTextTexture("ab\ncd\xc3\xa9", style, fz::DisplayLayout(), out));  // "é" is one code point
    // Three code points in the longer line at 11 each; counting its four bytes would give 44. Two
    // lines at 25 each make the height 50.
    EXPECT_EQ(out.width, 33);
    EXPECT_EQ(out.height, 50);
    // Given dimensions replace the estimate altogether.
    style.dimensions = fz::Size(200, 80);
    ASSERT_TRUE(graphics.createTextTexture("ab", style, fz::DisplayLayout(), out));
    EXPECT_EQ(out.width, 200);
    EXPECT_EQ(out.height, 80);
    // Reusing `out` does not free the first texture, so both still count.
    EXPECT_EQ(graphics.liveTextures(), 2u);
}

using TextureCacheTest = ServicesTest;

TEST_F(TextureCacheTest, CachesByNameAndDecryptsPackedPictures) {
    writeRes("bubble/plain.png", asString(tinyPng(61, 61)));
    writeRes("bubble/packed.png", asString(fz::packTexture(tinyPng(64, 32), kKey, 99)));
    fz::TextureCache& cache = fz::TextureCache::getInstance();
    for (int i = 0; i < 4; ++i) cache.setDecryptKeyPart(i, kKey[i]);

    fz::Texture2D* plain = cache.addImage("bubble/plain.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(cache.addImage("bubble/plain.png"), plain);
    EXPECT_EQ(cache.getTextureForKey("bubble/plain.png"), plain);
    fz::Texture2D* packed = cache.addImage("bubble/packed.png");
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->getContentSize(), fz::Size(64, 32));
    // Three successful loads but two textures: the repeated name created nothing.
    EXPECT_EQ(runtime->graphics().liveTextures(), 2u);

    cache.removeAllTextures();
    runtime->step();  // drains the pool that still held the new textures
    EXPECT_EQ(runtime->graphics().liveTextures(), 0u);
}

// No key is set here, so packed.png is refused only while the shared cache does not hold kKey.
TEST_F(TextureCacheTest, WrongKeyMissingFileAndDamagedContainerGiveNullWithOneLine) {
    writeRes("packed.png", asString(fz::packTexture(tinyPng(64, 32), kKey, 99)));
    std::vector<unsigned char> damaged = fz::packTexture(tinyPng(8, 8), kKey, 1);
    damaged.pop_back();
    writeRes("damaged.png", asString(damaged));
    fz::TextureCache& cache = fz::TextureCache::getInstance();
    for (const char* name : {"packed.png", "damaged.png", "missing.png"}) {
        // A fresh capture for each name, so the one-line limit applies to each failure separately.
        LogCapture log;
        EXPECT_EQ(cache.addImage(name), nullptr) << name;
        EXPECT_EQ(log.lines.size(), 1u) << name;
    }
}

TEST(TextureCacheWithoutBackend, GivesNull) {
    // A default Platform takes the place of any installed backend; this is a plain TEST so that no
    // fixture sets one up.
    fz::Platform::install(fz::Platform());
    EXPECT_EQ(fz::TextureCache::getInstance().addImage("anything.png"), nullptr);
}

TEST_F(TextureCacheTest, AnimationsFromPicturesAndTheCacheHoldsOneReference) {
    writeRes("particle/fire_0.png", asString(tinyPng(64, 1280)));
    writeRes("particle/fire_1.png", asString(tinyPng(64, 1280)));
    fz::Animation* animation = fz::Animation::create();
    animation->addSpriteFrameWithFile("particle/fire_0.png");
    animation->addSpriteFrameWithFile("particle/fire_1.png");
    animation->addSpriteFrameWithFile("particle/absent.png");
    animation->setDelayPerUnit(0.05f);
    animation->setLoops(3);
    // The absent picture adds no frame, so three calls leave two.
    ASSERT_EQ(animation->getFrames().size(), 2u);
    EXPECT_EQ(animation->getFrames()[0]->getRect(), fz::Rect(0, 0, 64, 1280));
    // 2 frames * 0.05 s * 3 loops.
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.3f);

    fz::AnimationCache& cache = fz::AnimationCache::getInstance();
    cache.addAnimation(animation, "fire_animation");
    // Read after the cache took its reference, so the replacement must lower it by exactly one.
    unsigned int held = animation->getReferenceCount();
    fz::Animation* replacement = fz::Animation::create();
    cache.addAnimation(replacement, "fire_animation");
    EXPECT_EQ(animation->getReferenceCount(), held - 1) << "replacing a name drops the old one";
    EXPECT_EQ(cache.getAnimation("fire_animation"), replacement);
    cache.removeAnimation("fire_animation");
    EXPECT_EQ(cache.getAnimation("fire_animation"), nullptr);
}

}  // namespace
}  // namespace services_test
