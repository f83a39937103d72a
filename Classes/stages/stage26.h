/*
 * A level whose init starts three tumbling blocks and is its only override.
 */
#pragma once

#include "level/CoreLevel.h"

class stage26 : public CoreLevel {
public:
    static stage26* create() { return hd::createLayer<stage26>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
