#pragma once

#include "level/CoreLevel.h"

class stage11 : public CoreLevel {
public:
    static stage11* create() { return hd::createLayer<stage11>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
    void checkStar() override;
    void resetHero() override;

    // Star A opens gate 1, star B gate 2; both come back closed after a death.
    hd::Sprite* starA = nullptr;
    hd::Sprite* starB = nullptr;
};
