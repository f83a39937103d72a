#pragma once

#include "level/CoreLevel.h"

class stage12 : public CoreLevel {
public:
    static stage12* create() { return hd::createLayer<stage12>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
