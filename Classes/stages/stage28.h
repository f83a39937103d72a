/*
 * A level whose course comes from init; its gameStart only forwards to CoreLevel.
 */
#pragma once

#include "level/CoreLevel.h"

class stage28 : public CoreLevel {
public:
    static stage28* create() { return hd::createLayer<stage28>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
    void gameStart() override;
};
