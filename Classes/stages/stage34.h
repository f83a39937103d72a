/*
 * A level with init as its sole override; the turning cross is added there.
 */
#pragma once

#include "level/CoreLevel.h"

class stage34 : public CoreLevel {
public:
    static stage34* create() { return hd::createLayer<stage34>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
