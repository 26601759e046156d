#include "props/pop_manager.h"

#include "fz/director.h"
#include "fz/event.h"
#include "fz/label.h"

namespace {

// Above everything a screen puts on its layer.
constexpr int POPUP_Z_ORDER = 100;

}  // namespace

void PopManager::showHelp(fz::Layer* layer) {
    fz::Size size = fz::Director::getInstance()->getVisibleSize();
    fz::LayerColor* overlay = fz::LayerColor::create(fz::Color4B(0, 0, 0, 180), size.width, size.height);
    fz::Label* note = fz::Label::createWithTTF("The help is coming soon", "fonts/Comic Sans MS.ttf", 40);
    note->setPosition(size.width / 2, size.height / 2);
    overlay->addChild(note);

    // Modal: every touch stops here, and lifting the finger closes it.
    fz::EventListenerTouchOneByOne* listener = fz::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](fz::Touch*, fz::Event*) { return true; };
    listener->onTouchEnded = [overlay](fz::Touch*, fz::Event*) {
        // Kept alive to the end of the frame: this callback belongs to it.
        overlay->retain();
        overlay->autorelease();
        overlay->removeFromParentAndCleanup(true);
    };
    overlay->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, overlay);
    layer->addChild(overlay, POPUP_Z_ORDER);
}
