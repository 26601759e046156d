#include "shell/level_first_scene.h"

#include "fz/director.h"
#include "fz/event.h"
#include "fz/label.h"
#include "globals.h"
#include "shell/start_scene.h"

namespace {

const char* const FONT = "fonts/Comic Sans MS.ttf";

void addBackLabel(fz::Layer* layer, const fz::Size& size) {
    fz::Label* back = fz::Label::createWithTTF("< Back", FONT, 44);
    back->setPosition(90, size.height - 50);
    layer->addChild(back);

    fz::EventListenerTouchOneByOne* listener = fz::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](fz::Touch*, fz::Event*) { return true; };
    listener->onTouchEnded = [back](fz::Touch* touch, fz::Event*) {
        if (!back->getBoundingBox().containsPoint(touch->getLocation())) return;
        playClick();
        fz::Director::getInstance()->replaceScene(StartScene::createScene());
    };
    layer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
}

}  // namespace

fz::Scene* LevelFirstScene::createScene() {
    fz::Scene* scene = fz::Scene::create();
    fz::Size size = fz::Director::getInstance()->getVisibleSize();
    fz::Layer* layer = fz::LayerColor::create(fz::Color4B(40, 60, 110, 255));
    fz::Label* note = fz::Label::createWithTTF("Season selection is coming soon", FONT, 40);
    note->setPosition(size.width / 2, size.height / 2);
    layer->addChild(note);
    addBackLabel(layer, size);
    scene->addChild(layer);
    return scene;
}
