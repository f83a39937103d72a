#pragma once

#include "level/CoreLevel.h"

class stage49 : public CoreLevel {
public:
    static stage49* create() { return hd::createLayer<stage49>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
    // Every 0.4 s while the level is ready or playing: a beam that has fallen out of the screen
    // is dropped again from under its saucer (beam B only on an even random draw).
    void resetUfo();

private:
    hd::Sprite* beamA_ = nullptr;  // held by the world layer
    hd::Sprite* beamB_ = nullptr;  // held by the world layer
};
