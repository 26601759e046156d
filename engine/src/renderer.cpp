#include "fz/renderer.h"

#include <algorithm>
#include <cstring>

#include "fz/texture.h"

namespace fz {

namespace {

// Every drawn quad's and every culled one's: kept free of branches.
inline Rect hullOf(const Vec2 corners[4]) {
    const Vec2 &a = corners[0], &b = corners[1], &c = corners[2], &d = corners[3];
    const float minX = std::min(std::min(a.x, b.x), std::min(c.x, d.x));
    const float maxX = std::max(std::max(a.x, b.x), std::max(c.x, d.x));
    const float minY = std::min(std::min(a.y, b.y), std::min(c.y, d.y));
    const float maxY = std::max(std::max(a.y, b.y), std::max(c.y, d.y));
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// The hull of the part of a quad that `inked` (inside `texRect`) maps to.
// Corners go bottom left, bottom right, top right, top left of `texRect`,
// whose rows count down from its top.
Rect inkedHullOf(const Vec2 corners[4], const Rect& texRect, const Rect& inked) {
    if (texRect.size.width <= 0.0f || texRect.size.height <= 0.0f) return hullOf(corners);
    auto across = [&](float x) { return std::clamp((x - texRect.getMinX()) / texRect.size.width, 0.0f, 1.0f); };
    auto up = [&](float y) { return std::clamp((texRect.getMaxY() - y) / texRect.size.height, 0.0f, 1.0f); };
    auto at = [&](float s, float t) {
        return corners[0] * ((1 - s) * (1 - t)) + corners[1] * (s * (1 - t)) + corners[2] * (s * t) +
               corners[3] * ((1 - s) * t);
    };
    const float left = across(inked.getMinX()), right = across(inked.getMaxX());
    const float bottom = up(inked.getMaxY()), top = up(inked.getMinY());
    const Vec2 part[4] = {at(left, bottom), at(right, bottom), at(right, top), at(left, top)};
    return hullOf(part);
}

// Texture rectangles have their origin top left (rows as stored in the
// picture) while design space has y up, so the bottom corners of the quad
// take the rectangle's lower edge.
void texCoordsFor(const Texture2D* texture, const Rect& texRect, Vec2 out[4]) {
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) {
        for (int i = 0; i < 4; ++i) out[i] = Vec2();
        return;
    }
    Rect rect = texRect;
    if (rect.size.width == 0.0f && rect.size.height == 0.0f) {
        rect = Rect(0, 0, static_cast<float>(texture->getPixelsWide()), static_cast<float>(texture->getPixelsHigh()));
    }
    float w = static_cast<float>(texture->getPixelsWide());
    float h = static_cast<float>(texture->getPixelsHigh());
    float left = rect.getMinX() / w, right = rect.getMaxX() / w;
    float top = rect.getMinY() / h, bottom = rect.getMaxY() / h;
    out[0] = Vec2(left, bottom);
    out[1] = Vec2(right, bottom);
    out[2] = Vec2(right, top);
    out[3] = Vec2(left, top);
}

uint64_t mixWord(uint64_t hash, uint32_t word) {
    hash ^= word;
    hash *= 0x100000001b3ULL;  // FNV-1a, a word at a time
    return hash ^ (hash >> 29);
}

uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

uint64_t signatureOf(const Texture2D* texture, const Vec2 corners[4], const Vec2 uv[4], const Color4B& color) {
    uint64_t serial = texture ? texture->getSerial() : 0;
    uint64_t hash = 0xcbf29ce484222325ULL;
    hash = mixWord(hash, static_cast<uint32_t>(serial));
    hash = mixWord(hash, static_cast<uint32_t>(serial >> 32));
    for (int i = 0; i < 4; ++i) {
        hash = mixWord(hash, bitsOf(corners[i].x));
        hash = mixWord(hash, bitsOf(corners[i].y));
        hash = mixWord(hash, bitsOf(uv[i].x));
        hash = mixWord(hash, bitsOf(uv[i].y));
    }
    uint32_t rgba = uint32_t(color.r) | uint32_t(color.g) << 8 | uint32_t(color.b) << 16 | uint32_t(color.a) << 24;
    return mixWord(hash, rgba);
}

float areaOf(const Rect& rect) { return rect.size.width * rect.size.height; }

Rect unionOf(const Rect& a, const Rect& b) {
    float minX = std::min(a.getMinX(), b.getMinX()), minY = std::min(a.getMinY(), b.getMinY());
    float maxX = std::max(a.getMaxX(), b.getMaxX()), maxY = std::max(a.getMaxY(), b.getMaxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Rect clippedTo(const Rect& rect, const Rect& bounds) {
    float minX = std::max(rect.getMinX(), bounds.getMinX()), minY = std::max(rect.getMinY(), bounds.getMinY());
    float maxX = std::min(rect.getMaxX(), bounds.getMaxX()), maxY = std::min(rect.getMaxY(), bounds.getMaxY());
    return Rect(minX, minY, std::max(0.0f, maxX - minX), std::max(0.0f, maxY - minY));
}

// Two areas are joined when the box around both covers less than this
// (design points squared) beyond what they cover: one larger repaint is
// cheaper than many passes, and a quad under both is drawn once.
constexpr float kJoinSlack = 96.0f * 96.0f;
// Past this many areas a frame repaints the box around them all.
constexpr std::size_t kMostAreas = 24;

// What of `area` lies outside `cut`, as up to four bands: above and below
// across the whole width, then left and right of it between them.
std::size_t outsideOf(const Rect& area, const Rect& cut, Rect out[4]) {
    const Rect inside = clippedTo(area, cut);
    std::size_t count = 0;
    auto add = [&](float minX, float minY, float maxX, float maxY) {
        if (maxX > minX && maxY > minY) out[count++] = Rect(minX, minY, maxX - minX, maxY - minY);
    };
    add(area.getMinX(), area.getMinY(), area.getMaxX(), inside.getMinY());
    add(area.getMinX(), inside.getMaxY(), area.getMaxX(), area.getMaxY());
    add(area.getMinX(), inside.getMinY(), inside.getMinX(), inside.getMaxY());
    add(inside.getMaxX(), inside.getMinY(), area.getMaxX(), inside.getMaxY());
    return count;
}

}  // namespace

void Renderer::beginFrame(const Rect& viewRect) {
    viewRect_ = viewRect;
    previousQuads_.swap(quads_);
    quads_.clear();
    // Vertex lists keep their room for the next frame's batches.
    for (Batch& batch : batches_) {
        batch.vertices.clear();
        spareVertices_.push_back(std::move(batch.vertices));
    }
    batches_.clear();
    quadCount_ = 0;
    culledCount_ = 0;
}

void Renderer::drawQuad(Texture2D* texture, const Vec2 corners[4], const Rect& texRect, const Color4B& color) {
    drawQuad(texture, corners, texRect, color, texRect);
}

void Renderer::drawQuad(Texture2D* texture, const Vec2 corners[4], const Rect& texRect, const Color4B& color,
                        const Rect& inked) {
    KeptQuad quad;
    quad.set(texture, corners, texRect, color, inked);
    drawQuad(quad);
}

void Renderer::KeptQuad::set(Texture2D* texture, const Vec2 corners[4], const Rect& texRect, const Color4B& color,
                             const Rect& inked) {
    texture_ = texture;
    for (int i = 0; i < 4; ++i) corners_[i] = corners[i];
    texRect_ = texRect;
    inked_ = inked;
    color_ = color;
    hullKnown_ = false;
    drawnBefore_ = false;
}

// The texture coordinates are worked out only for a quad that is drawn: a
// culled one leaves a picture still decoding ahead undisturbed.
void Renderer::drawQuad(KeptQuad& quad) {
    if (!quad.hullKnown_) {
        quad.hull_ = hullOf(quad.corners_);
        quad.hullKnown_ = true;
    }
    if (!quad.hull_.intersectsRect(viewRect_)) {
        ++culledCount_;
        return;
    }
    if (!quad.drawnBefore_) {
        quad.shownHull_ = quad.inked_ == quad.texRect_ ? quad.hull_ : inkedHullOf(quad.corners_, quad.texRect_, quad.inked_);
        texCoordsFor(quad.texture_, quad.texRect_, quad.uv_);
        quad.signature_ = signatureOf(quad.texture_, quad.corners_, quad.uv_, quad.color_);
        quad.drawnBefore_ = true;
    }
    ++quadCount_;
    if (batches_.empty() || batches_.back().texture != quad.texture_) {
        batches_.emplace_back();
        batches_.back().texture = quad.texture_;
        if (!spareVertices_.empty()) {
            batches_.back().vertices = std::move(spareVertices_.back());
            spareVertices_.pop_back();
        }
    }
    quads_.push_back(QuadRecord{quad.signature_, quad.shownHull_});
    static const int kTriangleCorners[6] = {0, 1, 2, 0, 2, 3};
    Vertex triangles[6];
    for (int i = 0; i < 6; ++i) triangles[i] = Vertex{quad.corners_[kTriangleCorners[i]], quad.uv_[kTriangleCorners[i]], quad.color_};
    std::vector<Vertex>& vertices = batches_.back().vertices;
    vertices.insert(vertices.end(), triangles, triangles + 6);
}

void Renderer::endFrame() {
    damage_.clear();
    fullRedraw_ = !hasPrevious_ || !(previousViewRect_ == viewRect_);
    if (!fullRedraw_) {
        findDamage();
        mergeDamage();
    }
    hasPrevious_ = true;
    previousViewRect_ = viewRect_;
}

// A pixel looks the same in two frames when the same quads cover it in the
// same order. So quads are paired with an identical quad of the previous
// frame, keeping the pairs in drawing order (each takes the first identical
// one after the last pair); whatever stays unpaired, on either side, is
// damage. Most quads are the very next one of the previous frame; the rest
// are looked up by signature, indexed only in a frame that needs it.
void Renderer::findDamage() {
    previousMatched_.assign(previousQuads_.size(), false);
    bool indexed = false;
    long lastPaired = -1;
    for (const QuadRecord& quad : quads_) {
        const auto next = static_cast<std::size_t>(lastPaired + 1);
        long paired = -1;
        if (next < previousQuads_.size() && previousQuads_[next].signature == quad.signature) {
            paired = static_cast<long>(next);
        } else {
            if (!indexed) indexPreviousQuads();
            indexed = true;
            paired = nextPreviousWithSignature(quad.signature, lastPaired);
        }
        if (paired >= 0) {
            previousMatched_[static_cast<std::size_t>(paired)] = true;
            lastPaired = paired;
        } else {
            damage_.push_back(quad.hull);
        }
    }
    for (std::size_t i = 0; i < previousQuads_.size(); ++i)
        if (!previousMatched_[i]) damage_.push_back(previousQuads_[i].hull);
}

namespace {

std::size_t slotOf(uint64_t signature, std::size_t mask) {
    return static_cast<std::size_t>((signature * 0x9e3779b97f4a7c15ULL) >> 32) & mask;
}

}  // namespace

// An open-addressed table at most half full; each slot starts the previous
// frame's quads of one signature, in drawing order.
void Renderer::indexPreviousQuads() {
    std::size_t slots = 16;
    while (slots < 2 * previousQuads_.size()) slots *= 2;
    signatureSlots_.assign(slots, SignatureSlot());
    nextWithSameSignature_.resize(previousQuads_.size());
    const std::size_t mask = slots - 1;
    for (std::size_t i = previousQuads_.size(); i-- > 0;) {
        const uint64_t signature = previousQuads_[i].signature;
        std::size_t slot = slotOf(signature, mask);
        while (signatureSlots_[slot].used && signatureSlots_[slot].signature != signature) slot = (slot + 1) & mask;
        SignatureSlot& entry = signatureSlots_[slot];
        nextWithSameSignature_[i] = entry.used ? entry.first : kNoQuad;
        entry = SignatureSlot{signature, static_cast<uint32_t>(i), true};
    }
}

// The first previous quad with `signature` after index `after`, or -1.
// `after` only grows within a frame, so the quads passed are dropped from
// their slot for good.
long Renderer::nextPreviousWithSignature(uint64_t signature, long after) {
    const std::size_t mask = signatureSlots_.size() - 1;
    std::size_t slot = slotOf(signature, mask);
    while (signatureSlots_[slot].used && signatureSlots_[slot].signature != signature) slot = (slot + 1) & mask;
    SignatureSlot& entry = signatureSlots_[slot];
    if (!entry.used) return -1;
    while (entry.first != kNoQuad && static_cast<long>(entry.first) <= after) entry.first = nextWithSameSignature_[entry.first];
    return entry.first == kNoQuad ? -1 : static_cast<long>(entry.first);
}

void Renderer::mergeDamage() {
    for (Rect& area : damage_) area = clippedTo(area, viewRect_);
    damage_.erase(std::remove_if(damage_.begin(), damage_.end(), [](const Rect& r) { return areaOf(r) <= 0.0f; }),
                  damage_.end());
    // Joining is quadratic; a frame that changed that much repaints one box.
    for (bool joined = damage_.size() <= 4 * kMostAreas; joined;) {
        joined = false;
        for (std::size_t i = 0; i < damage_.size(); ++i)
            for (std::size_t j = i + 1; j < damage_.size();) {
                Rect both = unionOf(damage_[i], damage_[j]);
                float covered = areaOf(damage_[i]) + areaOf(damage_[j]) - areaOf(clippedTo(damage_[i], damage_[j]));
                if (areaOf(both) > covered + kJoinSlack) {
                    ++j;
                    continue;
                }
                damage_[i] = both;
                damage_.erase(damage_.begin() + static_cast<long>(j));
                joined = true;
            }
    }
    if (damage_.size() <= kMostAreas) {
        separateOverlaps();
        return;
    }
    Rect all = damage_.front();
    for (const Rect& area : damage_) all = unionOf(all, area);
    damage_.assign(1, all);
}

// Areas that were not worth joining may still overlap (the cannon's and the
// aiming dots'): what they share would be repainted, and sent, twice. One
// of each such pair gives up the shared part, split into at most two bands
// so that a frame is not cut into many small areas.
void Renderer::separateOverlaps() {
    std::size_t cutsLeft = 4 * kMostAreas;  // each cut ends an overlap for good; this only bounds the loop
    for (std::size_t i = 0; i < damage_.size(); ++i)
        for (std::size_t j = i + 1; j < damage_.size() && cutsLeft > 0; ++j) {
            if (areaOf(clippedTo(damage_[i], damage_[j])) <= 0.0f) continue;
            Rect keptOfJ[4], keptOfI[4];
            const std::size_t piecesOfJ = outsideOf(damage_[j], damage_[i], keptOfJ);
            const std::size_t piecesOfI = outsideOf(damage_[i], damage_[j], keptOfI);
            const bool cutJ = piecesOfJ <= piecesOfI;
            const std::size_t pieces = cutJ ? piecesOfJ : piecesOfI;
            if (pieces > 2 || damage_.size() + pieces > kMostAreas + 1) continue;
            --cutsLeft;
            const Rect* kept = cutJ ? keptOfJ : keptOfI;
            const std::size_t cut = cutJ ? j : i;
            // The first piece takes the cut area's place; the others go last
            // and are looked at again against every area before them.
            if (pieces == 0) {
                damage_.erase(damage_.begin() + static_cast<long>(cut));
            } else {
                damage_[cut] = kept[0];
                for (std::size_t p = 1; p < pieces; ++p) damage_.push_back(kept[p]);
            }
            // Start over from the first area whose pairs may have changed.
            i = std::min(i, cut);
            j = i;
        }
}

}  // namespace fz
