// Season selection. For now a stand-in screen that says it is on its way and
// leads back to the title.
#pragma once

#include "fz/layer.h"

class LevelFirstScene {
public:
    static fz::Scene* createScene();
};
