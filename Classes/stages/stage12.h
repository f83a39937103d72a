#pragma once

#include "level/CoreLevel.h"

class stage12 : public CoreLevel {
public:
    static stage12* create() { return hd::createLayer<stage12>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
    void checkStar() override;
    // resetHero stays the base one: the open gate and the dropped block stay after a death.

    // Opens the gate and drops a block in the way; taken once for the whole level.
    hd::Sprite* trigger = nullptr;
};
