#pragma once

#include "level/CoreLevel.h"

class stage20 : public CoreLevel {
public:
    static stage20* create() { return hd::createLayer<stage20>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
