/*
 * A level set up wholly in init, which changes lifeCount but not unlockStars.
 */
#pragma once

#include "level/CoreLevel.h"

class stage25 : public CoreLevel {
public:
    static stage25* create() { return hd::createLayer<stage25>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
