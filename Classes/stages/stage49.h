#pragma once

#include "level/CoreLevel.h"

class stage49 : public CoreLevel {
public:
    static stage49* create() { return hd::createLayer<stage49>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
