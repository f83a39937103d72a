/*
 * A level with a fixed course, built by init() and then left alone.
 */
#pragma once

#include "level/CoreLevel.h"

class stage9 : public CoreLevel {
public:
    static stage9* create() { return hd::createLayer<stage9>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
