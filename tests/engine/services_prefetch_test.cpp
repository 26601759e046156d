// Pictures decoded ahead: on another thread, decrypted there, and handed out
// as the texture addImage would have made; what is never asked for is
// dropped, and a picture that cannot be decoded fails only when asked for.
// An atlas loaded while its picture decodes gets a pending texture, which
// takes its pixels when measured or when the picture is ready.
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "fz/texture.h"
#include "services_fixture.h"

namespace services_test {
namespace {

// The tests pack with this key and SetUp hands the same four words to the cache, so the two sides
// agree.
const uint32_t kKey[4] = {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u};

// A backend whose "pictures" are their bytes: a texture is as wide as the
// file, and bytes starting with 'X' are no picture.
class CountingBackend : public fz::GraphicsBackend {
public:
    // The route for a picture that was not decoded ahead. The counter lets a test prove that the
    // prefetched result was used instead.
    bool createTexture(const std::vector<unsigned char>& bytes, fz::BackendTexture& out) override {
        ++madeAtOnce;
        return createDecodedTexture(decodePicture(bytes), out);
    }
    bool createTextTexture(const std::string&, const fz::TextStyle&, const fz::DisplayLayout&,
                           fz::BackendTexture&) override { return false; }
    // The handle only points back at this backend and owns nothing, so clearing it is enough.
    void destroyTexture(fz::BackendTexture& texture) override { texture.handle = nullptr; }
    void present(const fz::Renderer&, const fz::DisplayLayout&, const fz::Color4B&) override {}

    bool canDecodeAhead() const override { return true; }
    void* decodePicture(const std::vector<unsigned char>& bytes) override {
        // Decoding may run on the prefetching thread and on the caller's thread, and both insert
        // into the same set.
        std::lock_guard<std::mutex> lock(mutex);
        decodedOn.insert(std::this_thread::get_id());
        if (bytes.empty() || bytes[0] == 'X') return nullptr;
        ++live;
        // The caller owns this copy until it goes to createDecodedTexture or dropDecodedPicture;
        // live counts the copies still held.
        return new std::vector<unsigned char>(bytes);
    }
    // Takes over a decoded picture and frees it on success. Null, the result of a failed decode,
    // gives false and leaves nothing to free.
    bool createDecodedTexture(void* decoded, fz::BackendTexture& out) override {
        auto* bytes = static_cast<std::vector<unsigned char>*>(decoded);
        if (!bytes) return false;
        out.width = static_cast<int>(bytes->size());
        // The first byte serves as the height, so content and size can both be checked:
        // "\x07plain" is 6 bytes long and becomes a 6 x 7 texture.
        out.height = (*bytes)[0];
        out.handle = this;
        // Must follow the reads above, since it deletes the bytes.
        dropDecodedPicture(decoded);
        return true;
    }
    void dropDecodedPicture(void* decoded) override {
        delete static_cast<std::vector<unsigned char>*>(decoded);
        --live;
    }

    std::mutex mutex;
    std::set<std::thread::id> decodedOn;
    // Atomic because it goes up on the decoding thread and down on the thread that makes or drops
    // textures.
    std::atomic<int> live{0};
    int madeAtOnce = 0;
};

class Prefetch : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        previous = fz::Platform::get().graphics;
        // The base SetUp has to run first, because its runtime installs the backend that is saved
        // and replaced here.
        fz::Platform::get().graphics = &backend;
        for (int i = 0; i < 4; ++i) fz::TextureCache::getInstance().setDecryptKeyPart(i, kKey[i]);
    }
    void TearDown() override {
        // Textures go while this backend is still installed and alive. The runtime's own backend
        // is then put back before the runtime is destroyed.
        fz::TextureCache::getInstance().removeAllTextures();
        fz::Platform::get().graphics = previous;
        ServicesTest::TearDown();
    }
    fz::TextureCache& cache() { return fz::TextureCache::getInstance(); }

    CountingBackend backend;
    fz::GraphicsBackend* previous = nullptr;
};

TEST_F(Prefetch, DecodesOnAnotherThreadAndDecryptsThere) {
    writeRes("plain.png", "\x07plain");
    // Eight bytes starting with 9, so the expected texture is 8 x 9. Those numbers come out only
    // if decryption happened before decoding.
    std::vector<unsigned char> secret = {9, 's', 'e', 'c', 'r', 'e', 't', '!'};
    writeRes("packed.png", asString(fz::packTexture(secret, kKey, 3)));
    cache().prefetchImage("plain.png");
    cache().prefetchImage("packed.png");
    fz::Texture2D* plain = cache().addImage("plain.png");
    fz::Texture2D* packed = cache().addImage("packed.png");
    ASSERT_TRUE(plain && packed);
    EXPECT_EQ(plain->getPixelsWide(), 6);
    EXPECT_EQ(plain->getPixelsHigh(), 7);
    EXPECT_EQ(packed->getPixelsWide(), 8) << "decoded from the decrypted bytes";
    EXPECT_EQ(packed->getPixelsHigh(), 9);
    EXPECT_EQ(backend.madeAtOnce, 0);
    // The test's own thread never decoded, although it was the one that asked for the textures.
    EXPECT_EQ(backend.decodedOn.count(std::this_thread::get_id()), 0u);
    EXPECT_EQ(cache().addImage("plain.png"), plain) << "kept like any other texture";
}

TEST_F(Prefetch, FinishesOnePictureAFrameAndDropsWhatIsNeverAsked) {
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) {
        writeRes(name, "\x01" + std::string(name));
        cache().prefetchImage(name);
    }
    cache().addImage("c.png");  // decoded in order: a and b are ready too
    cache().finishOnePrefetched();
    int ready = (cache().getTextureForKey("a.png") ? 1 : 0) + (cache().getTextureForKey("b.png") ? 1 : 0);
    // Exactly one of the two ready pictures became a texture, so a single call does the work of
    // one picture and spreads the cost over frames.
    EXPECT_EQ(ready, 1);
    cache().removeAllTextures();
    // Covers the one of a and b that was left over, and d, whatever state its decoding had
    // reached.
    EXPECT_EQ(backend.live, 0) << "a picture decoded and never asked for is dropped";
}

TEST_F(Prefetch, AFailureShowsOnlyWhenAskedForWithOneLine) {
    writeRes("bad.png", "Xnot a picture");
    // Cut to its first 17 bytes, so the packed data is incomplete and fails before any picture is
    // decoded from it.
    writeRes("damaged.png", asString(fz::packTexture({1, 2, 3}, kKey, 1)).substr(0, 17));
    LogCapture log;
    for (const char* name : {"bad.png", "damaged.png", "missing.png"}) cache().prefetchImage(name);
    for (int frame = 0; frame < 20; ++frame) cache().finishOnePrefetched();
    // Finishing frames stays silent about failures, since nobody has asked for these pictures yet.
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(cache().addImage("bad.png"), nullptr);
    EXPECT_EQ(cache().addImage("damaged.png"), nullptr);
    EXPECT_EQ(cache().addImage("missing.png"), nullptr);
    EXPECT_EQ(log.lines.size(), 3u);
}

// An atlas of one 10 x 20 frame on `picture`.
std::string atlasOf(const std::string& picture) {
    // The frame's size is written in the atlas text, which is why it can be known before the
    // picture is decoded.
    return "<plist><dict><key>frames</key><dict><key>f.png</key><dict><key>frame</key>"
           "<string>{{0,0},{10,20}}</string></dict></dict><key>metadata</key><dict>"
           "<key>textureFileName</key><string>" + picture + "</string></dict></dict></plist>";
}

// How the pending texture of an atlas whose picture was prefetched gets its
// pixels: by a frame's finishing, by being measured first, or not at all
// (a bad picture, or the cache emptied before).
TEST_F(Prefetch, AnAtlasDoesNotWaitForItsPictureAndItsTextureFillsInPlace) {
    // The expected 6 x 5 follows from "\x05sheet": six bytes, the first of them 5. A bad picture
    // ends at 0 x 0 with one log line, an emptied cache at 0 x 0 with none.
    enum class Then { FINISH_FRAMES, MEASURE, EMPTY_CACHE };
    struct Case {
        const char* name;
        std::string picture;
        Then then;
        int width, height;
        std::size_t logLines;
    } cases[] = {
        {"finished by the frames", "\x05sheet", Then::FINISH_FRAMES, 6, 5, 0},
        {"measured first", "\x05sheet", Then::MEASURE, 6, 5, 0},
        {"no picture", "Xsheet", Then::MEASURE, 0, 0, 1},
        {"no picture, found by the frames", "Xsheet", Then::FINISH_FRAMES, 0, 0, 1},
        {"cache emptied first", "\x05sheet", Then::EMPTY_CACHE, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fz::SpriteFrameCache& frames = fz::SpriteFrameCache::getInstance();
        // Both caches outlive a case, and every case uses the same file names, so leftovers would
        // hide the new picture.
        frames.removeAllSpriteFrames();
        cache().removeAllTextures();
        writeRes("sheet.plist", atlasOf("sheet.png"));
        writeRes("sheet.png", c.picture);
        LogCapture log;
        frames.prefetchSpriteFramesWithFile("sheet.plist");
        frames.addSpriteFramesWithFile("sheet.plist");
        fz::SpriteFrame* frame = frames.getSpriteFrameByName("f.png");
        ASSERT_TRUE(frame && frame->getTexture());
        fz::Texture2D* texture = frame->getTexture();
        // Keeps the texture alive for the checks after the cache lets it go; the release at the
        // end of the loop balances it.
        texture->retain();
        // Holds even if decoding is already over: the pixels arrive only through a finishing call
        // or a measurement.
        EXPECT_TRUE(texture->isPending());
        EXPECT_EQ(frame->getRect().size.height, 20) << "the frame's size comes from the atlas alone";
        if (c.then == Then::FINISH_FRAMES)
            for (int i = 0; i < 100 && texture->isPending(); ++i) {
                // Gives the decoding thread a chance to run between attempts. The limit of 100
                // ends the wait if decoding is slow, and the measurement below then completes the
                // texture.
                std::this_thread::yield();
                cache().finishOnePrefetched();
            }
        if (c.then == Then::EMPTY_CACHE) cache().removeAllTextures();
        // For the measured cases this call is what fills the texture; the height is then simply
        // read.
        EXPECT_EQ(texture->getPixelsWide(), c.width);
        EXPECT_EQ(texture->getPixelsHigh(), c.height);
        EXPECT_FALSE(texture->isPending());
        if (c.then != Then::EMPTY_CACHE) {
            // The pending texture is the cached one, even after a failed decode. An emptied cache
            // no longer holds it, so that case is left out.
            EXPECT_EQ(cache().addImage("sheet.png"), texture) << "the one texture";
        }
        // Counted after the addImage above, so asking again for a bad picture must not log a
        // second line.
        EXPECT_EQ(log.lines.size(), c.logLines);
        EXPECT_EQ(backend.madeAtOnce, 0);
        texture->release();
        frames.removeAllSpriteFrames();
    }
}

}  // namespace
}  // namespace services_test
