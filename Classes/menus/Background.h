// The full-screen backdrop behind the result screen and the pause menu.
#pragma once

#include "engine/scene/Layer.h"

class Background : public hd::Layer {
public:
    static Background* create() { return hd::createLayer<Background>(); }
    bool init() override;
};
