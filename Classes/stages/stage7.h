/*
 * A level of still cubes, so init() is its only override.
 */
#pragma once

#include "level/CoreLevel.h"

class stage7 : public CoreLevel {
public:
    static stage7* create() { return hd::createLayer<stage7>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
