#pragma once

#include "level/CoreLevel.h"

class stage10 : public CoreLevel {
public:
    static stage10* create() { return hd::createLayer<stage10>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
