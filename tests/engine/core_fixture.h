// Shared fixture of the engine core tests: a headless runtime with a running
// scene, frames stepped by hand, and a leak check when the test ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fz/fz.h"
#include "fz/headless.h"

namespace core_test {

constexpr float kFrame = 1.0f / 60.0f;

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        liveAtStart_ = fz::Ref::liveObjectCount();
        runtime = std::make_unique<fz::headless::Runtime>();
        scene = fz::Scene::create();
        director()->runWithScene(scene);
        runtime->step(1);
        ASSERT_EQ(director()->getRunningScene(), scene);
    }
    void TearDown() override {
        scene = nullptr;
        runtime.reset();
        EXPECT_EQ(fz::Ref::liveObjectCount(), liveAtStart_) << "objects leaked or freed twice";
    }

    static fz::Director* director() { return fz::Director::getInstance(); }
    static fz::EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }

    // A plain node of the given size, added to the running scene.
    fz::Node* addNode(const fz::Vec2& position, const fz::Size& size, int z = 0, fz::Node* parent = nullptr) {
        fz::Node* node = fz::Node::create();
        node->setContentSize(size);
        node->setPosition(position);
        (parent ? parent : scene)->addChild(node, z);
        return node;
    }

    void step(int frames = 1, float dt = kFrame) { runtime->step(frames, dt); }

    std::unique_ptr<fz::headless::Runtime> runtime;
    fz::Scene* scene = nullptr;

private:
    long liveAtStart_ = 0;
};

}  // namespace core_test
