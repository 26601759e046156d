// What nodes draw into. The core turns nodes into textured quads in screen
// points (design coordinates, origin bottom left) and hands them to the
// graphics backend in batches.
#pragma once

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
    void endFrame();

    // Batches: consecutive quads with the same texture share one draw call.
    struct Batch {
        Texture2D* texture = nullptr;
        std::vector<Vertex> vertices;  // six per quad (two triangles)
    };
    const std::vector<Batch>& batches() const { return batches_; }
    std::size_t quadCount() const { return quadCount_; }
    std::size_t culledCount() const { return culledCount_; }

private:
    Rect viewRect_;
    std::vector<Batch> batches_;
    std::size_t quadCount_ = 0;
    std::size_t culledCount_ = 0;
};

}  // namespace fz
