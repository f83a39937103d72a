/*
 * A level whose six blocks all get their motion in init, its only override.
 */
#pragma once

#include "level/CoreLevel.h"

class stage23 : public CoreLevel {
public:
    static stage23* create() { return hd::createLayer<stage23>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
