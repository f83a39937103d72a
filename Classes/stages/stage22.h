/*
 * A level with init as its one override, since its sliders loop unattended.
 */
#pragma once

#include "level/CoreLevel.h"

class stage22 : public CoreLevel {
public:
    static stage22* create() { return hd::createLayer<stage22>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
