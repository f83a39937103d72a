/*
 * A level whose three mice are set moving in init, its only override.
 */
#pragma once

#include "level/CoreLevel.h"

class stage41 : public CoreLevel {
public:
    static stage41* create() { return hd::createLayer<stage41>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
