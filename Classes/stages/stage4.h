/*
 * A level of still blocks that overrides nothing but init.
 */
#pragma once

#include "level/CoreLevel.h"

class stage4 : public CoreLevel {
public:
    static stage4* create() { return hd::createLayer<stage4>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
