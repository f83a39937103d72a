#pragma once

#include "level/CoreLevel.h"

class stage44 : public CoreLevel {
public:
    static stage44* create() { return hd::createLayer<stage44>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
    // Taking the hopping star fells the wall, for the rest of the level.
    void checkStar() override;

private:
    hd::Sprite* triggerStar_ = nullptr;  // held by the world layer
    hd::Sprite* wall_ = nullptr;         // held by the world layer
};
