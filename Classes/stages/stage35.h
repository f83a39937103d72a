/*
 * A level overriding init only, which leaves lifeCount and unlockStars at CoreLevel's values.
 */
#pragma once

#include "level/CoreLevel.h"

class stage35 : public CoreLevel {
public:
    static stage35* create() { return hd::createLayer<stage35>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
