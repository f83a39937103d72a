#pragma once

#include "level/CoreLevel.h"

class stage13 : public CoreLevel {
public:
    static stage13* create() { return hd::createLayer<stage13>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
