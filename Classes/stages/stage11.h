#pragma once

#include "level/CoreLevel.h"

class stage11 : public CoreLevel {
public:
    static stage11* create() { return hd::createLayer<stage11>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
