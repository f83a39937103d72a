/*
 * A level whose init places the bricks and sets the mouse running; nothing else is overridden.
 */
#pragma once

#include "level/CoreLevel.h"

class stage31 : public CoreLevel {
public:
    static stage31* create() { return hd::createLayer<stage31>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
