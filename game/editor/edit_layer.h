// The level editor.
#pragma once

#include "fz/layer.h"

class EditLayer : public fz::Layer {
public:
    static fz::Scene* createScene();
    // The rest of the class arrives with the editor itself.
};
