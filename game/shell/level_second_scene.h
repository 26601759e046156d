// Level selection: the 48 levels of a season on three swipeable pages of
// 4 x 4 buttons, each with its number and the stars earned.
#pragma once

#include <vector>

#include "fz/layer.h"
#include "fz/ref_list.h"
#include "fz/sprite.h"
#include "fz/types.h"

class LevelSecondScene : public fz::Layer {
public:
    static constexpr int PAGE_COUNT = 3;
    static constexpr int LEVELS_PER_PAGE = 16;

    static fz::Scene* createScene();
    static LevelSecondScene* create();
    bool init() override;

    bool onTouchBegan(fz::Touch* touch, fz::Event* event) override;
    void onTouchMoved(fz::Touch* touch, fz::Event* event) override;
    void onTouchEnded(fz::Touch* touch, fz::Event* event) override;
    // A touch taken away by the system: the strip settles where it stood so
    // the next touch is not refused for ever.
    void onTouchCancelled(fz::Touch* touch, fz::Event* event) override;

    int page = 0;
    // Level order: page by page, row by row, left to right.
    fz::RefList<fz::Sprite> levelButtons;
    // (0, 0) while no touch is in progress.
    fz::Vec2 touchStart;
    fz::Vec2 pageStartPos;
    fz::Sprite* backButton = nullptr;
    // Set while the strip snaps to a page; touches wait for it.
    bool isMoving = false;

    fz::Layer* pageStrip = nullptr;
    fz::Sprite* pageIndicator = nullptr;
    // The unlock limit, read once when the scene is built.
    int bestLevel = 0;

private:
    // Where each button stands when still, in `levelButtons` order.
    std::vector<fz::Vec2> buttonHomes;

    LevelSecondScene() = default;
    void chooseStartingPage();
    void addLevelButton(int level, const fz::Vec2& position);
    void addTouchListener();
    void openLevelAt(const fz::Vec2& location);
    void snapStripTo(float x);
};
