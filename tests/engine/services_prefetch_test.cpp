// Pictures decoded ahead: on another thread, decrypted there, and handed out
// as the texture addImage would have made; what is never asked for is
// dropped, and a picture that cannot be decoded fails only when asked for.
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "fz/texture.h"
#include "services_fixture.h"

namespace services_test {
namespace {

const uint32_t kKey[4] = {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u};

// A backend whose "pictures" are their bytes: a texture is as wide as the
// file, and bytes starting with 'X' are no picture.
class CountingBackend : public fz::GraphicsBackend {
public:
    bool createTexture(const std::vector<unsigned char>& bytes, fz::BackendTexture& out) override {
        ++madeAtOnce;
        return createDecodedTexture(decodePicture(bytes), out);
    }
    bool createTextTexture(const std::string&, const fz::TextStyle&, const fz::DisplayLayout&,
                           fz::BackendTexture&) override { return false; }
    void destroyTexture(fz::BackendTexture& texture) override { texture.handle = nullptr; }
    void present(const fz::Renderer&, const fz::DisplayLayout&, const fz::Color4B&) override {}

    bool canDecodeAhead() const override { return true; }
    void* decodePicture(const std::vector<unsigned char>& bytes) override {
        std::lock_guard<std::mutex> lock(mutex);
        decodedOn.insert(std::this_thread::get_id());
        if (bytes.empty() || bytes[0] == 'X') return nullptr;
        ++live;
        return new std::vector<unsigned char>(bytes);
    }
    bool createDecodedTexture(void* decoded, fz::BackendTexture& out) override {
        auto* bytes = static_cast<std::vector<unsigned char>*>(decoded);
        if (!bytes) return false;
        out.width = static_cast<int>(bytes->size());
        out.height = (*bytes)[0];
        out.handle = this;
        dropDecodedPicture(decoded);
        return true;
    }
    void dropDecodedPicture(void* decoded) override {
        delete static_cast<std::vector<unsigned char>*>(decoded);
        --live;
    }

    std::mutex mutex;
    std::set<std::thread::id> decodedOn;
    std::atomic<int> live{0};
    int madeAtOnce = 0;
};

class Prefetch : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        previous = fz::Platform::get().graphics;
        fz::Platform::get().graphics = &backend;
        for (int i = 0; i < 4; ++i) fz::TextureCache::getInstance().setDecryptKeyPart(i, kKey[i]);
    }
    void TearDown() override {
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
    EXPECT_EQ(ready, 1);
    cache().removeAllTextures();
    EXPECT_EQ(backend.live, 0) << "a picture decoded and never asked for is dropped";
}

TEST_F(Prefetch, AFailureShowsOnlyWhenAskedForWithOneLine) {
    writeRes("bad.png", "Xnot a picture");
    writeRes("damaged.png", asString(fz::packTexture({1, 2, 3}, kKey, 1)).substr(0, 17));
    LogCapture log;
    for (const char* name : {"bad.png", "damaged.png", "missing.png"}) cache().prefetchImage(name);
    for (int frame = 0; frame < 20; ++frame) cache().finishOnePrefetched();
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(cache().addImage("bad.png"), nullptr);
    EXPECT_EQ(cache().addImage("damaged.png"), nullptr);
    EXPECT_EQ(cache().addImage("missing.png"), nullptr);
    EXPECT_EQ(log.lines.size(), 3u);
}

}  // namespace
}  // namespace services_test
