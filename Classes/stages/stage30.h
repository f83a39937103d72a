/*
 * A level overriding init only; the sinking brick's loop is started there.
 */
#pragma once

#include "level/CoreLevel.h"

class stage30 : public CoreLevel {
public:
    static stage30* create() { return hd::createLayer<stage30>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
