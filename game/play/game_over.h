// The result screen shown over the play scene when a level ends: the level,
// its result, the best, this play's score and the coins won, then the stars
// popping in one by one. Building it records the result in the save store.
#pragma once

#include "fz/action.h"
#include "fz/button.h"
#include "fz/label.h"
#include "fz/layer.h"
#include "fz/sprite.h"
#include "fz/types.h"

class GameOver : public fz::Layer {
public:
    static GameOver* create();

    // Writes what the result changed, then silences the result sounds.
    ~GameOver() override;
    bool init() override;

    // Counts the shown reward up by one coin per frame, then starts the stars.
    void increamentRewards(float dt);
    // Pops star `index` in and, when its pop ends, the next one.
    void playWinStars(int index);
    // Shakes the screen and bursts sparkles at `position` on the panel.
    void playShake(fz::Vec2 position);

    fz::Sprite* panel = nullptr;
    fz::Label* scoreLabel = nullptr;
    fz::Label* rewardLabel = nullptr;
    fz::Button* replayButton = nullptr;
    fz::Button* menuButton = nullptr;
    int rewardCoins = 0;
    int starNum = 0;

protected:
    GameOver() = default;

private:
    // What the level's result decides for this screen.
    struct Outcome {
        bool won = false;
        bool offersNext = false;
    };

    // The grey layer the player sees; it holds the panel and the buttons.
    fz::LayerColor* addShade();
    void addPanel(fz::Node* shade);
    fz::Label* addPanelText(const std::string& text, float size, float dx, float dy);
    Outcome recordStarsAndProgress();
    void addBanner(bool won);
    void recordScore();
    void addStars();
    void addButtons(fz::Node* shade, bool offersNext);
    fz::Button* addButton(fz::Node* shade, const char* picture);
    void leaveForShop(bool nextLevel);
    void leaveForLevelList();

    // Only the first leaving counts: the menu button reports its press and
    // its release, and the old scene still takes taps while the shop slides in.
    bool isLeaving = false;
};

// Shakes its target around the position it had when the shake started,
// growing from nothing to full strength, and puts it back when it ends.
class Shake : public fz::ActionInterval {
public:
    static Shake* create(float duration, float strength);
    static Shake* createWithStrength(float duration, float strengthX, float strengthY);
    ~Shake() override;

    bool initWithDuration(float duration, float strengthX, float strengthY);
    void startWithTarget(fz::Node* target) override;
    void update(float t) override;
    void stop() override;
    // A shake belongs to the one node it started on.
    Shake* clone() const override;
    Shake* reverse() const override;

    float initialX = 0;
    float initialY = 0;
    float strengthX = 0;
    float strengthY = 0;

protected:
    Shake() = default;
};
