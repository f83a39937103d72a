/*
 * A level whose only override is init; its lifts loop without later help.
 */
#pragma once

#include "level/CoreLevel.h"

class stage19 : public CoreLevel {
public:
    static stage19* create() { return hd::createLayer<stage19>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
