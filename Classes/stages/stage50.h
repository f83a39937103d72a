/*
 * A level that is complete after init() and keeps no pointers to its parts.
 */
#pragma once

#include "level/CoreLevel.h"

class stage50 : public CoreLevel {
public:
    static stage50* create() { return hd::createLayer<stage50>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
