// The shop that stands before every level: one-level boosters for coins.
#pragma once

#include "fz/layer.h"

class ShoppingScene : public fz::Layer {
public:
    static fz::Scene* createScene();
    // The rest of the class arrives with the shop itself.
};
