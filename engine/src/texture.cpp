/*
 * Turns picture files and plist atlases into shared textures and named frames, cached by name. A
 * picture's bytes go from the file through optional unpacking to the graphics backend, either at
 * once or by way of the decoder's queue if it was prefetched. In the second case a pending texture
 * can stand in until it is settled with the decoded result. The caches hold one reference per
 * entry and a frame holds one on its texture, so objects retained elsewhere outlive a cleared
 * cache. Key parts must be set before a packed picture is loaded.
 */
#include "fz/texture.h"

#include <algorithm>
#include <unordered_set>

#include "fz/file_utils.h"
#include "fz/log.h"
#include "fz/plist.h"
#include "picture_decoder.h"

namespace fz {

namespace {

// Names already reported missing; a frame looked up every frame of an
// animation must not flood the log.
std::unordered_set<std::string>& reportedMissingTextures() {
    // Emptied by removeAllTextures, after which a missing name is logged once more.
    static std::unordered_set<std::string> names;
    return names;
}

std::unordered_set<std::string>& reportedMissingFrames() {
    static std::unordered_set<std::string> names;
    return names;
}

// Keeps the slash, so a file name can be appended directly: "ui/main.plist" gives "ui/", and a
// path without a slash gives an empty string.
std::string directoryPrefix(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

const unsigned char kPackMagic[4] = {'F', 'Z', 'T', 'X'};
// Magic (4 bytes), plain length (4), nonce (8), then the encrypted bytes; both numbers are
// little-endian. packTexture and unpackTexture must agree on these offsets.
const std::size_t kPackHeaderSize = 16;

// Lowest byte first whatever the machine's own order: 0x0102 written in 4 bytes becomes 02 01 00
// 00.
void putLittleEndian(std::vector<unsigned char>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

uint64_t getLittleEndian(const unsigned char* in, int bytes) {
    uint64_t value = 0;
    // Starts at the highest byte so that each shift makes room for the next lower one; 02 01 00 00
    // gives 0x0102 again.
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | in[i];
    return value;
}

// The XTEA block cipher, replacing v0 and v1 in place. The arithmetic relies on 32-bit unsigned
// wrap-around. There is no decrypting twin because counter mode only ever runs the cipher
// forwards.
void xteaEncrypt(uint32_t& v0, uint32_t& v1, const uint32_t key[4]) {
    const uint32_t delta = 0x9E3779B9u;
    uint32_t sum = 0;
    for (int cycle = 0; cycle < 32; ++cycle) {
        v0 += (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
        sum += delta;
        v1 += (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
    }
}

// Counter mode: the same call encrypts and decrypts.
void applyKeyStream(const unsigned char* in, std::size_t size, const uint32_t key[4], uint64_t nonce,
                    unsigned char* out) {
    unsigned char block[8];
    for (std::size_t offset = 0; offset < size; offset += 8) {
        // Each 8-byte block has its own counter value: the block at offset 24 uses nonce + 3.
        // Packing and unpacking must therefore both start at offset 0 with the same nonce.
        uint64_t counter = nonce + offset / 8;
        uint32_t v0 = static_cast<uint32_t>(counter);
        uint32_t v1 = static_cast<uint32_t>(counter >> 32);
        xteaEncrypt(v0, v1, key);
        for (int i = 0; i < 4; ++i) {
            block[i] = static_cast<unsigned char>(v0 >> (8 * i));
            block[4 + i] = static_cast<unsigned char>(v1 >> (8 * i));
        }
        // The second condition cuts the last block short: 13 bytes use all of the first block and
        // 5 bytes of the second.
        for (std::size_t i = 0; i < 8 && offset + i < size; ++i) out[offset + i] = in[offset + i] ^ block[i];
    }
}

}  // namespace

// ---- Texture2D ----

Texture2D::Texture2D() {
    static uint64_t lastSerial = 0;
    // Serials start at 1, which leaves 0 for the renderer's quads without a texture. Unlike an
    // address, a serial is not taken over by a later texture, so two frames' signatures do not
    // confuse them.
    serial_ = ++lastSerial;
}

// The new object takes over the backend texture and destroys it in its destructor. The caller must
// retain the result to keep it past the next clearing of the pool.
Texture2D* Texture2D::create(const BackendTexture& backendTexture, const std::string& key) {
    Texture2D* texture = new Texture2D();
    texture->texture_ = backendTexture;
    texture->key_ = key;
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createPending(const std::string& key) {
    Texture2D* texture = create(BackendTexture(), key);
    texture->pending_ = true;
    return texture;
}

// Const getters can end up here, hence the cast: waiting fills in the pixels of the same texture.
// It goes through the cache because the decoder belongs to it.
void Texture2D::waitForPixels() const { TextureCache::getInstance().settlePending(const_cast<Texture2D*>(this)); }

void Texture2D::settle(const BackendTexture& backendTexture) {
    // Cleared even when the picture failed and the backend texture is empty, so nobody waits for
    // it a second time.
    pending_ = false;
    texture_ = backendTexture;
}

Texture2D::~Texture2D() {
    GraphicsBackend* graphics = Platform::get().graphics;
    // Also reached by textures that never got a picture, so the backend is handed empty values
    // here too.
    if (graphics) graphics->destroyTexture(texture_);
}

Rect Texture2D::inkedPart(const Rect& texRect) const {
    GraphicsBackend* graphics = Platform::get().graphics;
    const BackendTexture& texture = settled();
    // Without a backend or a picture the whole rectangle counts as inked, which can only make the
    // area too large, not too small.
    return graphics && texture.handle ? graphics->inkedPart(texture, texRect) : texRect;
}

Size Texture2D::getContentSize() const {
    const BackendTexture& texture = settled();
    return Size(static_cast<float>(texture.width), static_cast<float>(texture.height));
}

// ---- packed container ----

bool isPackedTexture(const std::vector<unsigned char>& bytes) {
    // The size is tested first, as std::equal would otherwise read past the end of a shorter file.
    return bytes.size() >= 4 && std::equal(kPackMagic, kPackMagic + 4, bytes.begin());
}

std::vector<unsigned char> packTexture(const std::vector<unsigned char>& plain, const uint32_t key[4],
                                       uint64_t nonce) {
    std::vector<unsigned char> packed(kPackMagic, kPackMagic + 4);
    putLittleEndian(packed, plain.size(), 4);
    putLittleEndian(packed, nonce, 8);
    // The key stream is written through a raw pointer, so the room must exist beforehand; 100
    // plain bytes make 116 packed ones.
    packed.resize(kPackHeaderSize + plain.size());
    applyKeyStream(plain.data(), plain.size(), key, nonce, packed.data() + kPackHeaderSize);
    return packed;
}

bool unpackTexture(const std::vector<unsigned char>& packed, const uint32_t key[4],
                   std::vector<unsigned char>& plain) {
    // Emptied first, so a refused container leaves no old bytes behind in `plain`.
    plain.clear();
    if (packed.size() < kPackHeaderSize || !isPackedTexture(packed)) return false;
    uint64_t length = getLittleEndian(packed.data() + 4, 4);
    // An exact match is required: a file cut short or with bytes added is refused, and the resize
    // below cannot exceed what the file really holds.
    if (length != packed.size() - kPackHeaderSize) return false;
    uint64_t nonce = getLittleEndian(packed.data() + 8, 8);
    plain.resize(length);
    // A wrong key is not noticed here, since any key yields some bytes. It shows only when the
    // backend cannot read the result, hence the hint in addImage's log line.
    applyKeyStream(packed.data() + kPackHeaderSize, length, key, nonce, plain.data());
    return true;
}

// ---- TextureCache ----

TextureCache& TextureCache::getInstance() {
    static TextureCache instance;
    return instance;
}

TextureCache::TextureCache() : decoder_(std::make_unique<PictureDecoder>()) {}

TextureCache::~TextureCache() = default;

// The file's bytes, as stored (maybe packed). False, with one log line per
// name, when there is no such file.
bool TextureCache::readPicture(const std::string& fileName, std::vector<unsigned char>& bytes) {
    std::string path = FileUtils::getInstance().fullPathForFilename(fileName);
    if (path.empty()) {
        // insert() reports true only for a name not yet in the set, so the line is logged once.
        if (reportedMissingTextures().insert(fileName).second) log("texture %s not found", fileName.c_str());
        return false;
    }
    bytes = FileUtils::getInstance().getDataFromFile(path);
    return true;
}

Texture2D* TextureCache::keep(const std::string& fileName, const BackendTexture& backendTexture) {
    Texture2D* texture = Texture2D::create(backendTexture, fileName);
    // This reference belongs to textures_ and outlasts the autorelease in create(). The name must
    // not be in the map yet: an older entry would be overwritten without being released.
    texture->retain();
    textures_[fileName] = texture;
    return texture;
}

Texture2D* TextureCache::addImage(const std::string& fileName) {
    // The cached texture may still be pending; it is returned as it is, without waiting.
    if (Texture2D* cached = getTextureForKey(fileName)) return cached;
    GraphicsBackend* graphics = Platform::get().graphics;
    if (!graphics || fileName.empty()) return nullptr;
    // A queued picture is finished from the decoder's result instead of being read and decoded a
    // second time.
    if (decoder_->isQueued(fileName)) {
        bool damaged = false;
        void* decoded = decoder_->take(fileName, damaged);
        return finishPrefetched(fileName, decoded, damaged);
    }

    std::vector<unsigned char> bytes;
    if (!readPicture(fileName, bytes)) return nullptr;
    if (isPackedTexture(bytes)) {
        std::vector<unsigned char> plain;
        if (!unpackTexture(bytes, key_, plain)) {
            log("texture %s: damaged packed container", fileName.c_str());
            return nullptr;
        }
        bytes.swap(plain);
    }
    BackendTexture backendTexture;
    // Failures leave nothing in the cache, so the next request for this name tries the file again.
    if (!graphics->createTexture(bytes, backendTexture)) {
        log("texture %s is no readable picture (wrong key?)", fileName.c_str());
        return nullptr;
    }
    return keep(fileName, backendTexture);
}

void TextureCache::prefetchImage(const std::string& fileName) {
    // When any of these checks stops the prefetch nothing is lost: addImage still loads the
    // picture in the ordinary way, or finds it cached or queued.
    GraphicsBackend* graphics = Platform::get().graphics;
    if (!graphics || !graphics->canDecodeAhead() || fileName.empty() || getTextureForKey(fileName) ||
        decoder_->isQueued(fileName))
        return;
    // A missing file is reported when it is asked for.
    std::string path = FileUtils::getInstance().fullPathForFilename(fileName);
    if (!path.empty()) decoder_->add(fileName, path, key_, graphics);
}

Texture2D* TextureCache::addImageWithoutWaiting(const std::string& fileName) {
    if (Texture2D* cached = getTextureForKey(fileName)) return cached;
    if (!decoder_->isQueued(fileName)) return addImage(fileName);
    Texture2D* texture = Texture2D::createPending(fileName);
    texture->retain();
    textures_[fileName] = texture;
    return texture;
}

// Also reached for a pending texture the cache has let go of: its picture
// is then no longer queued and it stays empty.
void TextureCache::settlePending(Texture2D* texture) {
    const std::string& key = texture->getKey();
    bool damaged = false;
    bool queued = decoder_->isQueued(key);
    void* decoded = queued ? decoder_->take(key, damaged) : nullptr;
    // Settles this very texture. finishPrefetched would instead fill whichever one the map now
    // holds under the key.
    texture->settle(queued ? makePrefetched(key, decoded, damaged) : BackendTexture());
}

// Finishes at most one picture per call, so creating the textures of many prefetched pictures is
// spread over several calls.
void TextureCache::finishOnePrefetched() {
    std::string fileName;
    void* decoded = nullptr;
    bool damaged = false;
    if (!decoder_->takeReady(fileName, decoded, damaged)) return;
    // One that failed is left to be reported when it is asked for, unless
    // a pending texture already stands for it.
    Texture2D* pending = getTextureForKey(fileName);
    if (decoded || (pending && pending->isPending())) finishPrefetched(fileName, decoded, damaged);
}

Texture2D* TextureCache::finishPrefetched(const std::string& fileName, void* decoded, bool damaged) {
    Texture2D* pending = getTextureForKey(fileName);
    BackendTexture backendTexture = makePrefetched(fileName, decoded, damaged);
    if (pending && pending->isPending()) {
        pending->settle(backendTexture);
        return pending;
    }
    return backendTexture.handle ? keep(fileName, backendTexture) : nullptr;
}

// The texture of a picture decoded ahead; an empty one, with one log line,
// when it could not be decoded.
BackendTexture TextureCache::makePrefetched(const std::string& fileName, void* decoded, bool damaged) {
    GraphicsBackend* graphics = Platform::get().graphics;
    BackendTexture backendTexture;
    if (decoded && graphics && graphics->createDecodedTexture(decoded, backendTexture)) return backendTexture;
    if (damaged) log("texture %s: damaged packed container", fileName.c_str());
    else log("texture %s is no readable picture (wrong key?)", fileName.c_str());
    // A new empty value, so that nothing a failed createDecodedTexture may have written gets out.
    return BackendTexture();
}

// The pointer is borrowed: callers that keep it must retain it.
Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeAllTextures() {
    // With the queue emptied, a pending texture that someone still holds settles to an empty one.
    decoder_->clear();
    std::unordered_map<std::string, Texture2D*> old;
    // The map is emptied before anything is released, so code run by a destructor finds no entry
    // that is about to go.
    old.swap(textures_);
    for (auto& entry : old) entry.second->release();
    reportedMissingTextures().clear();
}

void TextureCache::setDecryptKeyPart(int index, uint32_t value) {
    // An index outside 0 to 3 is ignored. Textures already created are not affected by a new key.
    if (index >= 0 && index < 4) key_[index] = value;
}

// ---- SpriteFrame ----

SpriteFrame* SpriteFrame::create(const std::string& fileName, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance().addImage(fileName);
    return texture ? createWithTexture(texture, rect) : nullptr;
}

// Accepts a null texture, unlike create(), which then returns null: such a frame still carries its
// sizes for layout.
SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    SpriteFrame* frame = new SpriteFrame();
    frame->texture_ = texture;
    if (texture) texture->retain();
    frame->rect_ = rect;
    // Untrimmed unless told otherwise; the atlas loader overwrites this with the source size.
    frame->originalSize_ = rect.size;
    frame->autorelease();
    return frame;
}

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

// ---- SpriteFrameCache ----

namespace {

// Only "frame" is required. A malformed value makes this return false, and parseAtlas then refuses
// the whole atlas.
bool readFrameInfo(const PlistValue& entry, SpriteFrameCache::FrameInfo& info) {
    const PlistValue* frame = entry.find("frame");
    Rect& r = info.rect;
    if (!frame || frame->type != PlistValue::Type::STRING ||
        !parsePlistRect(frame->string, r.origin.x, r.origin.y, r.size.width, r.size.height)) {
        return false;
    }
    // Set before "sourceSize" is looked up, so an entry without one counts as untrimmed.
    info.sourceSize = r.size;
    if (const PlistValue* offset = entry.find("offset")) {
        if (!parsePlistVec2(offset->string, info.offset.x, info.offset.y)) return false;
    }
    if (const PlistValue* size = entry.find("sourceSize")) {
        if (!parsePlistVec2(size->string, info.sourceSize.width, info.sourceSize.height)) return false;
    }
    if (const PlistValue* rotated = entry.find("rotated")) info.rotated = rotated->boolean;
    return true;
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::getInstance() {
    static SpriteFrameCache instance;
    return instance;
}

bool SpriteFrameCache::parseAtlas(const std::string& plistText, std::map<std::string, FrameInfo>& frames,
                                  std::string& textureFileName) {
    frames.clear();
    textureFileName.clear();
    PlistValue root;
    std::string error;
    if (!parsePlist(plistText, root, error)) return false;
    const PlistValue* frameDict = root.find("frames");
    const PlistValue* metadata = root.find("metadata");
    const PlistValue* texture = metadata ? metadata->find("textureFileName") : nullptr;
    if (!frameDict || frameDict->type != PlistValue::Type::DICT || !texture ||
        texture->type != PlistValue::Type::STRING || texture->string.empty()) {
        return false;
    }
    // Filled apart from `frames`, so an atlas that breaks off at a bad entry yields no frames
    // rather than some of them.
    std::map<std::string, FrameInfo> parsed;
    for (const auto& entry : frameDict->dict) {
        if (!readFrameInfo(entry.second, parsed[entry.first])) return false;
    }
    frames.swap(parsed);
    textureFileName = texture->string;
    return true;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistFile) {
    if (isAtlasLoaded(plistFile)) return;
    FileUtils& files = FileUtils::getInstance();
    std::string path = files.fullPathForFilename(plistFile);
    if (path.empty()) {
        log("atlas %s not found", plistFile.c_str());
        return;
    }
    std::map<std::string, FrameInfo> frames;
    std::string textureFileName;
    if (!parseAtlas(files.getStringFromFile(path), frames, textureFileName)) {
        log("atlas %s is damaged; no frames loaded from it", plistFile.c_str());
        return;
    }
    // May be null (missing picture, logged by the cache): the frames still
    // carry their sizes, so layouts work; they draw nothing. Frames need no
    // pixels until drawn, so a picture decoding ahead is not waited for here.
    Texture2D* texture = TextureCache::getInstance().addImageWithoutWaiting(directoryPrefix(plistFile) + textureFileName);
    int skipped = 0;
    for (const auto& entry : frames) {
        const FrameInfo& info = entry.second;
        // Skipped frames are not registered, so looking one up by name later reports it as not
        // found.
        if (info.rotated) {
            ++skipped;
            continue;
        }
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, info.rect);
        frame->setOffset(info.offset);
        frame->setOriginalSize(info.sourceSize);
        // The cache retains the autoreleased frame. A frame of the same name from an earlier atlas
        // is replaced.
        addSpriteFrame(frame, entry.first);
    }
    if (skipped > 0) log("atlas %s: %d rotated frames skipped (not supported)", plistFile.c_str(), skipped);
    // Recorded only on this path: an atlas that was missing or damaged is tried again at the next
    // call.
    loadedAtlases_.push_back(plistFile);
}

void SpriteFrameCache::prefetchSpriteFramesWithFile(const std::string& plistFile) {
    if (isAtlasLoaded(plistFile)) return;
    FileUtils& files = FileUtils::getInstance();
    std::string path = files.fullPathForFilename(plistFile);
    std::map<std::string, FrameInfo> frames;
    std::string textureFileName;
    // What is wrong with the atlas is reported when it is loaded.
    if (path.empty() || !parseAtlas(files.getStringFromFile(path), frames, textureFileName)) return;
    // Only the picture's name is used; the frames are parsed again on loading. The name must be
    // built just as addSpriteFramesWithFile builds it, or the queued picture would not be found.
    TextureCache::getInstance().prefetchImage(directoryPrefix(plistFile) + textureFileName);
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retained before the old one is released: if the same frame is added again under its name,
    // releasing first could delete it.
    frame->retain();
    SpriteFrame*& slot = frames_[name];
    if (slot) slot->release();
    slot = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    if (it != frames_.end()) return it->second;
    if (reportedMissingFrames().insert(name).second) log("sprite frame %s not found", name.c_str());
    return nullptr;
}

bool SpriteFrameCache::isAtlasLoaded(const std::string& plistFile) const {
    return std::find(loadedAtlases_.begin(), loadedAtlases_.end(), plistFile) != loadedAtlases_.end();
}

void SpriteFrameCache::removeAllSpriteFrames() {
    std::unordered_map<std::string, SpriteFrame*> old;
    old.swap(frames_);
    for (auto& entry : old) entry.second->release();
    // Forgotten together with the frames; otherwise addSpriteFramesWithFile would take the atlas
    // for loaded and its frames would stay missing.
    loadedAtlases_.clear();
    reportedMissingFrames().clear();
}

}  // namespace fz
