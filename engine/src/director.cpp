#include "fz/director.h"

#include <algorithm>
#include <climits>

#include "fz/event.h"
#include "fz/platform.h"
#include "fz/renderer.h"
#include "fz/scheduler.h"
#include "fz/texture.h"
#include "fz/view.h"

namespace fz {

namespace {

constexpr Size kDefaultVisibleSize(720, 1280);

// Takes a scene off the stage: it leaves, its actions, timers and listeners
// stop. A transition also takes the scene it was bringing in, unless that
// scene is the one coming next.
void retireScene(Scene* old, const Scene* next) {
    if (auto* transition = dynamic_cast<TransitionSlideInL*>(old)) {
        Scene* incoming = transition->getInScene();
        if (incoming && incoming != next && incoming->isRunning()) {
            incoming->onExit();
            incoming->cleanup();
        }
    }
    if (old->isRunning()) old->onExit();
    old->cleanup();
}

// Drops the entries marked removed. Actions are released only once the list
// is consistent again, since an action's destructor may reach back in.
template <typename Entries>
void collectRemovedEntries(Entries& entries) {
    // Most frames end no action: the partition's scratch is then spared.
    if (std::none_of(entries.begin(), entries.end(), [](const auto& e) { return e.removed; })) return;
    std::vector<Action*> finished;
    auto kept = std::stable_partition(entries.begin(), entries.end(), [](const auto& e) { return !e.removed; });
    for (auto it = kept; it != entries.end(); ++it) finished.push_back(it->action);
    entries.erase(kept, entries.end());
    for (Action* action : finished) action->release();
}

}  // namespace

// ---- Director ----

Director* Director::getInstance() {
    // Never destroyed: nodes that die during static destruction still reach
    // a working scheduler and action manager.
    static Director* instance = new Director();
    return instance;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()),
      renderer_(std::make_unique<Renderer>()) {
    ActionManager* actions = actionManager_.get();
    // Actions run before every other per-frame update.
    scheduler_->scheduleUpdate(actions, INT_MIN, false, [actions](float dt) { actions->update(dt); });
}

void Director::setDisplayView(DisplayView* view) {
    if (view == view_) return;
    if (view) view->retain();
    if (view_) view_->release();
    view_ = view;
    markDirty();
}

Size Director::getVisibleSize() const {
    if (!view_) return kDefaultVisibleSize;
    Size visible = view_->getVisibleSize();
    return visible.width > 0 && visible.height > 0 ? visible : kDefaultVisibleSize;
}

DisplayLayout Director::getDisplayLayout() const {
    DisplayLayout layout;
    if (view_) {
        layout.frameSize = view_->getFrameSize();
        layout.viewport = view_->getViewport();
    }
    layout.visibleSize = getVisibleSize();
    return layout;
}

Vec2 Director::getVisibleOrigin() const { return Vec2(); }

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0) animationInterval_ = seconds;
}

void Director::stopAnimation() { animating_ = false; }

void Director::startAnimation() {
    animating_ = true;
    markDirty();
}

void Director::runWithScene(Scene* scene) { replaceScene(scene); }

void Director::replaceScene(Scene* scene) {
    if (!scene || scene == nextScene_) return;
    scene->retain();
    if (nextScene_) nextScene_->release();
    nextScene_ = scene;
}

void Director::setNextScene() {
    Scene* next = nextScene_;
    nextScene_ = nullptr;
    Scene* old = runningScene_;
    bool nextIsTransition = dynamic_cast<TransitionSlideInL*>(next) != nullptr;
    // The scene under a transition stays on stage; the transition takes it off.
    if (old && old != next && !nextIsTransition) retireScene(old, next);
    // A transition's incoming scene is already running when it takes over.
    if (!next->isRunning()) next->onEnter();
    runningScene_ = next;
    if (old) old->release();
    markDirty();
}

void Director::mainLoop(float dt) {
    if (!animating_) return;
    if (nextScene_) setNextScene();
    TextureCache::getInstance().finishOnePrefetched();
    scheduler_->update(dt);
    if (frameDirty_ && drawing_) drawScene();
    AutoreleasePool::current().clear();
}

void Director::drawScene() {
    frameDirty_ = false;
    Size visible = getVisibleSize();
    renderer_->beginFrame(Rect(0, 0, visible.width, visible.height));
    if (runningScene_) runningScene_->visit(*renderer_, Transform::identity(), 255);
    renderer_->endFrame();
    if (GraphicsBackend* graphics = Platform::get().graphics) 
        graphics->present(*renderer_, getDisplayLayout(), Color4B::BLACK);
    ++framesDrawn_;
}

const Renderer& Director::getRenderer() const { return *renderer_; }

void Director::end() {
    if (Scene* running = runningScene_) {
        runningScene_ = nullptr;
        retireScene(running, nullptr);
        running->release();
    }
    if (Scene* pending = nextScene_) {
        nextScene_ = nullptr;
        pending->release();
    }
    AutoreleasePool::current().clear();
    actionManager_->removeAll();
    eventDispatcher_->removeAllEventListeners();
    scheduler_ = std::make_unique<Scheduler>();
    ActionManager* actions = actionManager_.get();
    scheduler_->scheduleUpdate(actions, INT_MIN, false, [actions](float dt) { actions->update(dt); });
    setDisplayView(nullptr);
    AutoreleasePool::current().clear();
    animating_ = true;
    frameDirty_ = true;
    drawing_ = true;
    framesDrawn_ = 0;
}

// ---- ActionManager ----

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    for (const Entry& entry : entries_)
        if (!entry.removed && entry.action == action) return;
    action->retain();
    action->startWithTarget(target);
    entries_.push_back(Entry{action, target, paused, false});
}

void ActionManager::removeAction(Action* action) {
    for (Entry& entry : entries_)
        if (entry.action == action) entry.removed = true;
    if (!updating_) collectRemovedEntries(entries_);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    bool any = false;
    for (Entry& entry : entries_) {
        if (entry.target == target && !entry.removed) {
            entry.removed = true;
            any = true;
        }
    }
    if (any && !updating_) collectRemovedEntries(entries_);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    for (Entry& entry : entries_) {
        if (!entry.removed && entry.target == target && entry.action->getTag() == tag) {
            removeAction(entry.action);
            return;
        }
    }
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [target](const Entry& entry) {
        return !entry.removed && entry.target == target;
    }));
}

void ActionManager::pauseTarget(Node* target) {
    for (Entry& entry : entries_)
        if (entry.target == target) entry.paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    for (Entry& entry : entries_)
        if (entry.target == target) entry.paused = false;
}

void ActionManager::update(float dt) {
    if (updating_) return;
    updating_ = true;
    // Actions added while stepping wait for the next frame. Target and action
    // are held while the action runs, so an action that removes its node (or
    // itself) finishes its step on live objects.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (entries_[i].removed || entries_[i].paused) continue;
        Action* action = entries_[i].action;
        Node* target = entries_[i].target;
        action->retain();
        target->retain();
        action->step(dt);
        if (!entries_[i].removed && action->isDone()) {
            entries_[i].removed = true;
            action->stop();
        }
        target->release();
        action->release();
    }
    updating_ = false;
    collectRemovedEntries(entries_);
}

void ActionManager::removeAll() {
    for (Entry& entry : entries_) entry.removed = true;
    if (!updating_) collectRemovedEntries(entries_);
}

// ---- TransitionSlideInL ----

TransitionSlideInL* TransitionSlideInL::create(float duration, Scene* scene) {
    if (!scene) return nullptr;
    auto* transition = new TransitionSlideInL();
    if (!transition->init()) {
        delete transition;
        return nullptr;
    }
    scene->retain();
    transition->inScene_ = scene;
    transition->duration_ = duration;
    transition->autorelease();
    return transition;
}

TransitionSlideInL::~TransitionSlideInL() {
    if (inScene_) inScene_->release();
    if (outScene_) outScene_->release();
}

void TransitionSlideInL::onEnter() {
    Scene::onEnter();
    Director* director = Director::getInstance();
    outScene_ = director->getRunningScene();
    if (outScene_ == this) outScene_ = nullptr;
    if (outScene_) outScene_->retain();
    float width = director->getVisibleSize().width;
    inScene_->setPosition(-width, 0.0f);
    if (!inScene_->isRunning()) inScene_->onEnter();
    inScene_->runAction(MoveTo::create(duration_, Vec2(0, 0)));
    runAction(Sequence::create(DelayTime::create(duration_), CallFunc::create([this] { finish(); })));
}

void TransitionSlideInL::onExit() {
    Scene::onExit();
    if (outScene_) {
        Scene* out = outScene_;
        outScene_ = nullptr;
        // The scene beneath may be an older slide-in that this one overtook:
        // the scene it was bringing in goes down with it.
        retireScene(out, inScene_);
        out->release();
    }
}

void TransitionSlideInL::finish() {
    inScene_->setPosition(0.0f, 0.0f);
    Director* director = Director::getInstance();
    // Overtaken by a newer slide-in, or a newer scene is waiting: that one wins.
    if (director->getRunningScene() != this || director->isReplacementPending()) return;
    director->replaceScene(inScene_);
}

void TransitionSlideInL::visit(Renderer& renderer, const Transform& parentTransform, uint8_t parentOpacity) {
    if (outScene_) outScene_->visit(renderer, parentTransform, parentOpacity);
    inScene_->visit(renderer, parentTransform, parentOpacity);
}

}  // namespace fz
