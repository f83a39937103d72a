/*
 * A level that builds its course in init and answers its star in checkStar; gameStart only
 * forwards.
 */
#pragma once

#include "level/CoreLevel.h"

class stage27 : public CoreLevel {
public:
    static stage27* create() { return hd::createLayer<stage27>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
    void checkStar() override;
    void gameStart() override;
};
