#pragma once

#include "level/CoreLevel.h"

class stage6 : public CoreLevel {
public:
    static stage6* create() { return hd::createLayer<stage6>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
    void checkStar() override;

    // Which of the three hanging blocks has come down; a drop is never undone.
    bool dropped[3] = {false, false, false};
};
