// Season selection: one page per season on a strip the player swipes
// through; the big button of an unlocked season opens its level list.
#pragma once

#include "fz/layer.h"
#include "fz/ref_list.h"
#include "fz/sprite.h"
#include "fz/types.h"

class LevelFirstScene : public fz::Layer {
public:
    static fz::Scene* createScene();
    static LevelFirstScene* create();
    bool init() override;
    // The play scene's atlas and sounds, loaded once per run.
    static void preLoadSource();

    bool onTouchBegan(fz::Touch* touch, fz::Event* event) override;
    void onTouchMoved(fz::Touch* touch, fz::Event* event) override;
    void onTouchEnded(fz::Touch* touch, fz::Event* event) override;
    // Android may take a touch away (a system gesture): the strip settles
    // where it stood so the next touch is not refused for ever.
    void onTouchCancelled(fz::Touch* touch, fz::Event* event) override;

    // (0, 0) while no touch is in progress.
    fz::Vec2 touchStart;
    fz::Vec2 pageStartPos;
    fz::RefList<fz::Sprite> seasonButtons;
    fz::Sprite* backButton = nullptr;
    // Set while the strip snaps to a page; touches wait for it.
    bool isMoving = false;

    fz::Layer* pageStrip = nullptr;
    fz::Sprite* pageIndicator = nullptr;
    // The season of the best unlocked level, read once when the scene is built.
    int unlockedSeason = 0;
    int bestLevel = 0;

private:
    LevelFirstScene() = default;
    void addSeasonPage(int season);
    void addStarCount(int season, const fz::Vec2& place);
    void addTouchListener();
    void preloadOnceAfterShowing();
    void openSeasonAt(const fz::Vec2& location);
    void snapStripTo(float x);
};
