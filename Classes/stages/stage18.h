#pragma once

#include "level/CoreLevel.h"

class stage18 : public CoreLevel {
public:
    static stage18* create() { return hd::createLayer<stage18>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
    // Star 0 pulls the first brick back onto the mouse's ground.
    void checkStar() override;
    // The lamp lights up at the first tap of every run and goes out when the level revives.
    void gameStart() override;
    void free() override;
};
