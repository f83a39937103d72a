/*
 * A level defined by init alone, with a still course.
 */
#pragma once

#include "level/CoreLevel.h"

class stage2 : public CoreLevel {
public:
    static stage2* create() { return hd::createLayer<stage2>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
