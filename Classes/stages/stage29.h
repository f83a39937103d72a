/*
 * A level with init alone, which mixes still, looping and trap blocks.
 */
#pragma once

#include "level/CoreLevel.h"

class stage29 : public CoreLevel {
public:
    static stage29* create() { return hd::createLayer<stage29>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
