/*
 * Connects the back key to nodes of the scene. onBackKey ties a keyboard listener to a node;
 * closeOnBackKey builds on it, looking for the button at each press and sending a touch through
 * the event dispatcher. quitGame hands over to the platform.
 */
#include "shell/back_key.h"

#include "fz/director.h"
#include "fz/event.h"
#include "fz/node.h"
#include "fz/platform.h"

namespace {

// A touch of its own, so that a finger held down elsewhere keeps its touch.
constexpr int kBackKeyTouch = 91;

// Searches depth first below `node`, never returning `node` itself. A hidden node rules out
// everything under it.
fz::Node* findShown(fz::Node* node, const std::string& name) {
    if (!node->isVisible()) return nullptr;
    for (fz::Node* child : node->getChildren()) {
        if (child->getName() == name && child->isVisible()) return child;
        if (fz::Node* found = findShown(child, name)) return found;
    }
    return nullptr;
}

void tapOn(fz::Node* node) {
    // The bounding box is in the parent's coordinates, so the parent converts its centre to the
    // world position that touches use.
    fz::Rect box = node->getBoundingBox();
    fz::Vec2 centre(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
    fz::Vec2 where = node->getParent() ? node->getParent()->convertToWorldSpace(centre) : centre;
    fz::EventDispatcher* events = fz::Director::getInstance()->getEventDispatcher();
    events->dispatchTouchBegan(kBackKeyTouch, where);
    events->dispatchTouchEnded(kBackKeyTouch, where);
}

}  // namespace

void onBackKey(fz::Node* node, const std::function<void()>& goBack) {
    fz::EventListenerKeyboard* listener = fz::EventListenerKeyboard::create();
    listener->onKeyReleased = [goBack](fz::KeyCode key, fz::Event* event) {
        if (key != fz::KeyCode::BACK) return;
        event->stopPropagation();
        goBack();
    };
    fz::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
}

void closeOnBackKey(fz::Node* popup, const std::function<void()>& otherwise) {
    onBackKey(popup, [popup, otherwise] {
        if (fz::Node* close = findShown(popup, "close")) tapOn(close);
        else if (otherwise) otherwise();
    });
}

void quitGame() {
    // Does nothing where the platform has set no quit function.
    if (const auto& quit = fz::Platform::get().quit) quit();
}
