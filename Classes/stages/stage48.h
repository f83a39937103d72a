/*
 * A level set up wholly in init(), with no fields of its own.
 */
#pragma once

#include "level/CoreLevel.h"

class stage48 : public CoreLevel {
public:
    static stage48* create() { return hd::createLayer<stage48>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
