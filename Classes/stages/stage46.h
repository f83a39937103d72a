/*
 * A level that adds only its own init(), where the course is laid.
 */
#pragma once

#include "level/CoreLevel.h"

class stage46 : public CoreLevel {
public:
    static stage46* create() { return hd::createLayer<stage46>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
