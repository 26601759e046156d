// What nodes draw into. The core turns nodes into textured quads in screen
// points (design coordinates, origin bottom left) and hands them to the
// graphics backend in batches.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "fz/types.h"

namespace fz {

class Texture2D;

struct Vertex {
    Vec2 position;  // design points, origin bottom left
    Vec2 texCoord;  // 0..1 within the texture
    Color4B color;
};

class Renderer {
public:
    // The visible area in design points; quads wholly outside it are culled.
    void beginFrame(const Rect& viewRect);
    // One quad: corners in bottom-left, bottom-right, top-right, top-left order.
    // A null texture fills the quad with `color`.
    void drawQuad(Texture2D* texture, const Vec2 corners[4], const Rect& texRect, const Color4B& color);
    // The same, where only `inked`, a part of `texRect` (Texture2D::inkedPart),
    // shows: the quad's hull is then that part's.
    void drawQuad(Texture2D* texture, const Vec2 corners[4], const Rect& texRect, const Color4B& color,
                  const Rect& inked);
    void endFrame();

    // Batches: consecutive quads with the same texture share one draw call.
    struct Batch {
        Texture2D* texture = nullptr;
        std::vector<Vertex> vertices;  // six per quad (two triangles)
    };
    const std::vector<Batch>& batches() const { return batches_; }
    std::size_t quadCount() const { return quadCount_; }
    std::size_t culledCount() const { return culledCount_; }

    // Every drawn quad in drawing order, with what tells it apart from the
    // quads of another frame.
    struct QuadRecord {
        uint64_t signature = 0;  // texture, corners, texture window and colour
        Rect hull;               // design points, around the part that shows
    };
    const std::vector<QuadRecord>& quads() const { return quads_; }

    // What this frame changed against the one before, in design points: the
    // areas of quads that appeared, went, changed or moved in drawing order.
    // Outside them the picture is the same, so a backend that keeps its
    // picture between frames need only repaint these (each area from scratch).
    // The areas do not overlap.
    // True on the first frame and when the visible area changed.
    bool isFullRedraw() const { return fullRedraw_; }
    const std::vector<Rect>& damage() const { return damage_; }

private:
    void findDamage();
    void mergeDamage();
    void separateOverlaps();

    Rect viewRect_;
    std::vector<Batch> batches_;
    std::size_t quadCount_ = 0;
    std::size_t culledCount_ = 0;
    std::vector<QuadRecord> quads_;
    std::vector<QuadRecord> previousQuads_;
    Rect previousViewRect_;
    bool hasPrevious_ = false;
    bool fullRedraw_ = true;
    std::vector<Rect> damage_;
    // Scratch of findDamage, kept to spare allocations.
    std::vector<std::pair<uint64_t, uint32_t>> previousBySignature_;
    std::vector<bool> previousMatched_;
    std::vector<std::vector<Vertex>> spareVertices_;
};

}  // namespace fz
