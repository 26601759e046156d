// A sprite keeps the quad it drew while nothing it was made from changes.
// After any change, what it draws must be exactly what a sprite made afresh
// in the same state draws: the same vertices and the same signature, so
// that the frame's damage is found as before.
#include <functional>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "fz/renderer.h"

namespace {

using namespace fz;

// Makes a texture with a size and a key but a null third field, since the test compares vertices
// and signatures, not pixels.
Texture2D* pictureOf(int width, int height, const char* key) {
    return Texture2D::create(BackendTexture{width, height, nullptr}, key);
}

class KeptQuad : public core_test::CoreTest {};

// The three parts cover the table of changes: moves, turns and sizes show in the position, new
// rects and mirroring in the texture coordinate, tint and fade in the colour.
bool sameVertex(const Vertex& a, const Vertex& b) {
    return a.position == b.position && a.texCoord == b.texCoord && a.color == b.color;
}

// For each change, one sprite is drawn first and changed afterwards, while a second gets the same
// change before it has ever been drawn. Both are then drawn in one frame and compared, so a stale
// quad in the first shows up as a difference.
TEST_F(KeptQuad, ASpriteDrawnAgainAfterAChangeDrawsWhatANewOneDraws) {
    Texture2D* picture = pictureOf(64, 32, "picture");
    Texture2D* other = pictureOf(40, 40, "other");
    SpriteFrame* turnedFrame = SpriteFrame::createWithTexture(picture, Rect(4, 2, 20, 30));
    turnedFrame->setRotated(true);
    turnedFrame->setOffset(Vec2(3, -2));
    turnedFrame->setOriginalSize(Size(40, 30));
    // Held across the frames (the pool is drained after each).
    for (Ref* held : std::vector<Ref*>{picture, other, turnedFrame}) held->retain();
    struct Case {
        const char* name;
        // Takes the parent as well, so that a case can change an ancestor and leave the sprite
        // itself untouched.
        std::function<void(Sprite*, Node* parent)> change;
    };
    const std::vector<Case> cases = {
        {"moved", [](Sprite* s, Node*) { s->setPosition(210, 95); }},
        {"its parent moved", [](Sprite*, Node* parent) { parent->setPosition(30, 40); }},
        {"turned", [](Sprite* s, Node*) { s->setRotation(33); }},
        {"scaled", [](Sprite* s, Node*) { s->setScale(1.5f, 0.5f); }},
        {"anchored elsewhere", [](Sprite* s, Node*) { s->setAnchorPoint(Vec2(0, 1)); }},
        {"resized", [](Sprite* s, Node*) { s->setContentSize(Size(80, 50)); }},
        {"mirrored", [](Sprite* s, Node*) { s->setFlippedX(true); }},
        {"upside down", [](Sprite* s, Node*) { s->setFlippedY(true); }},
        {"tinted", [](Sprite* s, Node*) { s->setColor(Color3B(10, 200, 30)); }},
        {"faded", [](Sprite* s, Node*) { s->setOpacity(90); }},
        {"another part of the picture", [](Sprite* s, Node*) { s->setTextureRect(Rect(8, 4, 16, 16)); }},
        {"another picture", [other](Sprite* s, Node*) { s->setTexture(other); }},
        {"a turned, trimmed frame", [turnedFrame](Sprite* s, Node*) { s->setSpriteFrame(turnedFrame); }},
    };
    for (const Case& c : cases) {
        Node* parent = addNode(Vec2(5, 5), Size());
        Sprite* kept = Sprite::createWithTexture(picture);
        kept->setPosition(200, 100);
        parent->addChild(kept);
        step();  // drawn once: its quad is kept
        c.change(kept, parent);
        Sprite* fresh = Sprite::createWithTexture(picture);
        fresh->setPosition(200, 100);
        // This is the second run of the change, on the same parent. It does no harm because each
        // change sets a fixed value instead of adding to one.
        c.change(fresh, parent);
        // Added after the kept sprite with the same z, so the kept one is drawn first: quad 0 is
        // the kept one, quad 1 the new one.
        parent->addChild(fresh);
        step();
        const Renderer& renderer = director()->getRenderer();
        ASSERT_EQ(renderer.quadCount(), 2u) << c.name;
        std::vector<Vertex> vertices;
        // The batches are joined, so the comparison does not depend on how the two quads were
        // grouped.
        for (const Renderer::Batch& batch : renderer.batches())
            vertices.insert(vertices.end(), batch.vertices.begin(), batch.vertices.end());
        ASSERT_EQ(vertices.size(), 12u) << c.name;
        // A quad is two triangles, six vertices: 0 to 5 belong to the kept sprite and 6 to 11 to
        // the new one.
        for (int i = 0; i < 6; ++i) EXPECT_TRUE(sameVertex(vertices[i], vertices[6 + i])) << c.name << ", vertex " << i;
        EXPECT_EQ(renderer.quads()[0].signature, renderer.quads()[1].signature) << c.name;
        EXPECT_TRUE(renderer.quads()[0].hull == renderer.quads()[1].hull) << c.name;
        // Takes both sprites off the stage, or the next case would count four quads instead of
        // two.
        parent->removeFromParent();
    }
    for (Ref* held : std::vector<Ref*>{picture, other, turnedFrame}) held->release();
}

}  // namespace
