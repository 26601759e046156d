// Textures, sprite frames and their caches.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "fz/platform.h"
#include "fz/ref.h"
#include "fz/types.h"

namespace fz {

class Texture2D : public Ref {
public:
    // Wraps a backend texture; the texture destroys it when released.
    static Texture2D* create(const BackendTexture& backendTexture, const std::string& key);
    ~Texture2D() override;

    // A texture whose picture is still being decoded ahead: its pixels are
    // waited for when it is first measured or drawn, if the cache has not
    // put them in by then.
    static Texture2D* createPending(const std::string& key);

    int getPixelsWide() const { return settled().width; }
    int getPixelsHigh() const { return settled().height; }
    Size getContentSize() const;
    const std::string& getKey() const { return key_; }
    void* getBackendHandle() const { return settled().handle; }
    bool isPending() const { return pending_; }
    // Gives a pending texture its pixels (an empty texture when the picture
    // could not be made).
    void settle(const BackendTexture& backendTexture);
    // Unique for the life of the program: a texture made where a released one
    // lived is still told apart from it when frames are compared.
    uint64_t getSerial() const { return serial_; }
    // The part of `texRect` that shows when drawn, as the backend finds it
    // (GraphicsBackend::inkedPart).
    Rect inkedPart(const Rect& texRect) const;

private:
    Texture2D();
    // Inline: the backend asks for the handle of every quad it draws.
    const BackendTexture& settled() const {
        if (pending_) waitForPixels();
        return texture_;
    }
    void waitForPixels() const;
    BackendTexture texture_;
    bool pending_ = false;
    std::string key_;
    uint64_t serial_ = 0;
};

// Textures by file name. Picture files may be plain PNG/JPEG or wrapped in the
// engine's encrypted container (see docs/TEXTURE_PACK.md); the key is needed
// for the latter.
class TextureCache {
public:
    static TextureCache& getInstance();

    // Loads (once) the picture found through the search paths; the key is the
    // name as given. Null, with one log line, when the file is missing or bad.
    Texture2D* addImage(const std::string& fileName);
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeAllTextures();
    // Starts decoding the picture on another thread, where the backend can,
    // so that a later addImage finds it ready instead of decoding it in its
    // frame. A picture prefetched and asked for before it is ready is waited
    // for; one that fails is reported when asked for, as addImage would.
    void prefetchImage(const std::string& fileName);
    // Makes the texture of one picture decoded ahead, if one is ready; the
    // director calls it once a frame so that the work is spread out.
    void finishOnePrefetched();
    // As addImage, except that a picture still being decoded ahead is not
    // waited for: the texture comes back pending (see Texture2D). For
    // textures that are not measured or drawn at once, as an atlas's.
    Texture2D* addImageWithoutWaiting(const std::string& fileName);
    // Waits for a pending texture's picture and gives the texture its pixels.
    void settlePending(Texture2D* texture);

    TextureCache();
    ~TextureCache();

    // The 128-bit key of the encrypted container, one 32-bit part at a time.
    void setDecryptKeyPart(int index, uint32_t value);
    const uint32_t* getDecryptKey() const { return key_; }

private:
    bool readPicture(const std::string& fileName, std::vector<unsigned char>& bytes);
    Texture2D* finishPrefetched(const std::string& fileName, void* decoded, bool damaged);
    BackendTexture makePrefetched(const std::string& fileName, void* decoded, bool damaged);
    Texture2D* keep(const std::string& fileName, const BackendTexture& backendTexture);

    std::unordered_map<std::string, Texture2D*> textures_;
    uint32_t key_[4] = {0, 0, 0, 0};
    std::unique_ptr<class PictureDecoder> decoder_;
};

// Encrypted container: "FZTX", payload length (u32 LE), 8-byte nonce, payload
// XORed with an XTEA-CTR key stream. Used by the asset tool and the loader.
bool isPackedTexture(const std::vector<unsigned char>& bytes);
std::vector<unsigned char> packTexture(const std::vector<unsigned char>& plain, const uint32_t key[4],
                                       uint64_t nonce);
// False when the container is damaged.
bool unpackTexture(const std::vector<unsigned char>& packed, const uint32_t key[4],
                   std::vector<unsigned char>& plain);

class SpriteFrame : public Ref {
public:
    // A rectangle of a picture file (loaded through the texture cache).
    static SpriteFrame* create(const std::string& fileName, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return texture_; }
    // Rectangle in texture pixels, origin top left.
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }
    void setRotated(bool rotated) { rotated_ = rotated; }
    void setOffset(const Vec2& offset) { offset_ = offset; }
    void setOriginalSize(const Size& size) { originalSize_ = size; }

private:
    SpriteFrame() = default;
    Texture2D* texture_ = nullptr;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

// Frames by name, read from atlases in the XML property-list format
// (docs/ATLAS_FORMAT.md).
class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();

    // Loads every frame of the atlas; the texture is the atlas's
    // "textureFileName" next to the plist. Logs once and loads nothing when
    // the file is missing or damaged. Loading the same atlas again is a no-op.
    void addSpriteFramesWithFile(const std::string& plistFile);
    // Starts decoding the atlas's picture ahead (see TextureCache::prefetchImage).
    void prefetchSpriteFramesWithFile(const std::string& plistFile);
    // Parses atlas text into name -> frame descriptions without touching the
    // texture cache; exposed for tests and tools.
    struct FrameInfo {
        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size sourceSize;
    };
    static bool parseAtlas(const std::string& plistText, std::map<std::string, FrameInfo>& frames,
                           std::string& textureFileName);

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null (and one log line per name) when no such frame is loaded.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool isAtlasLoaded(const std::string& plistFile) const;
    void removeAllSpriteFrames();

private:
    std::unordered_map<std::string, SpriteFrame*> frames_;
    std::vector<std::string> loadedAtlases_;
};

}  // namespace fz
