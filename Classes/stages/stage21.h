/*
 * A level that overrides only init, where both lifts start their loops.
 */
#pragma once

#include "level/CoreLevel.h"

class stage21 : public CoreLevel {
public:
    static stage21* create() { return hd::createLayer<stage21>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
