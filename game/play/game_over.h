// The result screen shown over the play scene when a level ends.
#pragma once

#include "fz/layer.h"

class GameOver : public fz::Layer {
public:
    static GameOver* create();
    // The rest of the class arrives with the result screen itself.
};
