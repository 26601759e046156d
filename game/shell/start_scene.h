// The title screen: sound, music and help switches and the start button.
#pragma once

#include <string>

#include "fz/button.h"
#include "fz/layer.h"

class StartScene : public fz::Layer {
public:
    static fz::Scene* createScene();
    static StartScene* create();
    bool init() override;
    // Saves the store, so switch changes made here reach the save files.
    ~StartScene() override;

    fz::Button* startButton = nullptr;

private:
    StartScene() = default;
    fz::Button* addSwitchButton(const std::string& picture, const fz::Vec2& position,
                                void (StartScene::*handler)(fz::Button* button));
    void toggleSound(fz::Button* button);
    void toggleMusic(fz::Button* button);
    void showHelp(fz::Button* button);
    void startGame(fz::Button* button);
};
