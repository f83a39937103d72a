#pragma once

#include "level/CoreLevel.h"

class stage45 : public CoreLevel {
public:
    static stage45* create() { return hd::createLayer<stage45>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
    // Taking the hopping star stops the gate pointing down, for the rest of the level.
    void checkStar() override;

private:
    hd::Sprite* triggerStar_ = nullptr;  // held by the world layer
    hd::Sprite* gateBar_ = nullptr;      // held by the world layer
    hd::Sprite* spinningBar_ = nullptr;  // held by the world layer
};
