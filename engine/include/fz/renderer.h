// What nodes draw into. The core turns nodes into textured quads in screen
// points (design coordinates, origin bottom left) and hands them to the
// graphics backend in batches.
#pragma once

#include <cstdint>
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

    // A quad as a node hands it in, with what the renderer works out from it
    // (its hulls, texture coordinates and signature) kept beside it: a node
    // whose quad is the same as last frame's hands in the same one, and
    // none of that is worked out again. set() forgets what was worked out.
    class KeptQuad {
    public:
        void set(Texture2D* texture, const Vec2 corners[4], const Rect& texRect, const Color4B& color,
                 const Rect& inked);

    private:
        friend class Renderer;
        Texture2D* texture_ = nullptr;
        Vec2 corners_[4];
        Rect texRect_;
        Rect inked_;
        Color4B color_;
        bool hullKnown_ = false;
        bool drawnBefore_ = false;
        Rect hull_;       // the corners'; for culling
        Rect shownHull_;  // the inked part's
        Vec2 uv_[4];
        uint64_t signature_ = 0;
    };
    void drawQuad(KeptQuad& quad);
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
    void indexPreviousQuads();
    long nextPreviousWithSignature(uint64_t signature, long after);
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
    // Scratch of findDamage, kept to spare allocations: the previous frame's
    // quads by signature (a slot holds the first of those not yet passed,
    // each quad the next with the same signature), and which were paired.
    static constexpr uint32_t kNoQuad = 0xffffffffu;
    struct SignatureSlot {
        uint64_t signature = 0;
        uint32_t first = kNoQuad;
        bool used = false;
    };
    std::vector<SignatureSlot> signatureSlots_;
    std::vector<uint32_t> nextWithSameSignature_;
    std::vector<bool> previousMatched_;
    std::vector<std::vector<Vertex>> spareVertices_;
};

}  // namespace fz
