/*
 * A level that overrides only init and keeps the base behaviour otherwise.
 */
#pragma once

#include "level/CoreLevel.h"

class stage1 : public CoreLevel {
public:
    static stage1* create() { return hd::createLayer<stage1>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
