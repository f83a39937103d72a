/*
 * A level that does its own work in init; resetHero and gameStart only forward to CoreLevel.
 */
#pragma once

#include "level/CoreLevel.h"

class stage36 : public CoreLevel {
public:
    static stage36* create() { return hd::createLayer<stage36>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
    void resetHero() override;
    void gameStart() override;
};
