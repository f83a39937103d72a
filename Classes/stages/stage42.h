#pragma once

#include "level/CoreLevel.h"

class stage42 : public CoreLevel {
public:
    static stage42* create() { return hd::createLayer<stage42>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
