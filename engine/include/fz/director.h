// The director: the running scene, the frame loop and the shared services.
#pragma once

#include <functional>
#include <memory>

#include "fz/layer.h"
#include "fz/action.h"
#include "fz/types.h"

namespace fz {

class ActionManager;
class DisplayView;
struct DisplayLayout;
class EventDispatcher;
class Renderer;
class Scheduler;

class Director {
public:
    static Director* getInstance();

    void setDisplayView(DisplayView* view);
    DisplayView* getDisplayView() const { return view_; }

    // The visible area in design points (see DisplayView).
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Size getWinSize() const { return getVisibleSize(); }
    // What the backend draws with: the display view's frame and viewport
    // (empty with no view: the whole output) and the visible size.
    DisplayLayout getDisplayLayout() const;

    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }
    void setDisplayStats(bool show) { displayStats_ = show; }
    bool isDisplayStats() const { return displayStats_; }
    // Stopping the animation stops the frame loop: mainLoop does nothing.
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }

    void runWithScene(Scene* scene);
    // The new scene takes over at the start of the next frame; the old scene
    // leaves the stage and is destroyed then.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_; }
    // A replacement was asked for and takes over at the start of the next
    // frame; the running scene takes no touches meanwhile.
    bool isReplacementPending() const { return nextScene_ != nullptr; }

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }

    // One frame: switch to a pending scene, run schedules and actions (dt
    // seconds), draw if anything changed, drain the autorelease pool.
    void mainLoop(float dt);
    // Draws the running scene into the renderer and hands it to the backend.
    void drawScene();
    // Something on screen changed since the last drawn frame.
    void markDirty() { frameDirty_ = true; }
    bool isFrameDirty() const { return frameDirty_; }
    std::size_t framesDrawn() const { return framesDrawn_; }
    const Renderer& getRenderer() const;
    // Off: frames run their schedules and actions but are never drawn, for
    // callers that only need the game's state (a bot playing headless).
    void setDrawing(bool drawing) { drawing_ = drawing; }
    bool isDrawing() const { return drawing_; }

    // Tears the running scene down (destructors run) and forgets every
    // service's state; used when the program ends and between tests.
    void end();

private:
    Director();
    void setNextScene();

    DisplayView* view_ = nullptr;
    Scene* runningScene_ = nullptr;
    Scene* nextScene_ = nullptr;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    std::unique_ptr<Renderer> renderer_;
    double animationInterval_ = 1.0 / 60.0;
    bool displayStats_ = false;
    bool animating_ = true;
    bool frameDirty_ = true;
    bool drawing_ = true;
    std::size_t framesDrawn_ = 0;
};

// Runs the actions of all nodes; the director steps it once per frame.
class ActionManager {
public:
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(float dt);
    void removeAll();

private:
    struct Entry {
        Action* action;
        Node* target;
        bool paused;
        bool removed;
    };
    std::vector<Entry> entries_;
    bool updating_ = false;
};

// The new scene slides in from the left over `duration` seconds, pushing
// nothing: the old scene stays still beneath it until replaced. A slide-in
// hands its scene over only while it is still the running scene and no newer
// replacement is waiting, so the scene asked for last is the one that stays.
class TransitionSlideInL : public Scene {
public:
    static TransitionSlideInL* create(float duration, Scene* scene);
    ~TransitionSlideInL() override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer& renderer, const Transform& parentTransform, uint8_t parentOpacity) override;
    Scene* getInScene() const { return inScene_; }

private:
    TransitionSlideInL() = default;
    void finish();
    Scene* inScene_ = nullptr;
    Scene* outScene_ = nullptr;
    float duration_ = 0.0f;
};

}  // namespace fz
