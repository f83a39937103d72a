/*
 * A level that starts its three moving blocks in init and overrides nothing else.
 */
#pragma once

#include "level/CoreLevel.h"

class stage24 : public CoreLevel {
public:
    static stage24* create() { return hd::createLayer<stage24>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
