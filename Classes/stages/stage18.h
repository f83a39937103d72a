#pragma once

#include "level/CoreLevel.h"

class stage18 : public CoreLevel {
public:
    static stage18* create() { return hd::createLayer<stage18>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
