/*
 * A level with init() alone to override, since its course needs no later steps.
 */
#pragma once

#include "level/CoreLevel.h"

class stage47 : public CoreLevel {
public:
    static stage47* create() { return hd::createLayer<stage47>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
