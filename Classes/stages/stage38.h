/*
 * A level with init as its one override, where all four pillars start moving.
 */
#pragma once

#include "level/CoreLevel.h"

class stage38 : public CoreLevel {
public:
    static stage38* create() { return hd::createLayer<stage38>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
