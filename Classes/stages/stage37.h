/*
 * A level whose init starts all three mice; the other two overrides only forward to CoreLevel.
 */
#pragma once

#include "level/CoreLevel.h"

class stage37 : public CoreLevel {
public:
    static stage37* create() { return hd::createLayer<stage37>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
    void resetHero() override;
    void gameStart() override;
};
