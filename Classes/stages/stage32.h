/*
 * A level that needs only init, where its one mouse is set running.
 */
#pragma once

#include "level/CoreLevel.h"

class stage32 : public CoreLevel {
public:
    static stage32* create() { return hd::createLayer<stage32>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
