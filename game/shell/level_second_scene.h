// Level selection: the 48 levels of a season on three swipeable pages.
#pragma once

#include "fz/layer.h"

class LevelSecondScene : public fz::Layer {
public:
    static fz::Scene* createScene();
    // The rest of the class arrives with the level selection itself.
};
