#pragma once

#include "level/CoreLevel.h"

class stage45 : public CoreLevel {
public:
    static stage45* create() { return hd::createLayer<stage45>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
