/*
 * A level that lays its course in init() and springs its trap from checkStar().
 */
#pragma once

#include "level/CoreLevel.h"

class stage5 : public CoreLevel {
public:
    static stage5* create() { return hd::createLayer<stage5>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
    void checkStar() override;
};
