/*
 * A level overriding init only, which leaves lifeCount and unlockStars at CoreLevel's values.
 */
#pragma once

#include "level/CoreLevel.h"

class stage40 : public CoreLevel {
public:
    static stage40* create() { return hd::createLayer<stage40>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
