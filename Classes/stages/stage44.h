#pragma once

#include "level/CoreLevel.h"

class stage44 : public CoreLevel {
public:
    static stage44* create() { return hd::createLayer<stage44>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
