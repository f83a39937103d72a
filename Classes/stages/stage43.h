#pragma once

#include "level/CoreLevel.h"

class stage43 : public CoreLevel {
public:
    static stage43* create() { return hd::createLayer<stage43>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
