#include "fz/renderer.h"

#include <algorithm>

#include "fz/texture.h"

namespace fz {

namespace {

Rect hullOf(const Vec2 corners[4]) {
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, corners[i].x);
        maxX = std::max(maxX, corners[i].x);
        minY = std::min(minY, corners[i].y);
        maxY = std::max(maxY, corners[i].y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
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

}  // namespace

void Renderer::beginFrame(const Rect& viewRect) {
    viewRect_ = viewRect;
    batches_.clear();
    quadCount_ = 0;
    culledCount_ = 0;
}

void Renderer::drawQuad(Texture2D* texture, const Vec2 corners[4], const Rect& texRect, const Color4B& color) {
    if (!hullOf(corners).intersectsRect(viewRect_)) {
        ++culledCount_;
        return;
    }
    ++quadCount_;
    if (batches_.empty() || batches_.back().texture != texture) {
        batches_.emplace_back();
        batches_.back().texture = texture;
    }
    Vec2 uv[4];
    texCoordsFor(texture, texRect, uv);
    std::vector<Vertex>& vertices = batches_.back().vertices;
    static const int kTriangleCorners[6] = {0, 1, 2, 0, 2, 3};
    for (int corner : kTriangleCorners) vertices.push_back(Vertex{corners[corner], uv[corner], color});
}

void Renderer::endFrame() {}

}  // namespace fz
