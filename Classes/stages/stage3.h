/*
 * A level of still blocks, so init is its only override.
 */
#pragma once

#include "level/CoreLevel.h"

class stage3 : public CoreLevel {
public:
    static stage3* create() { return hd::createLayer<stage3>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
