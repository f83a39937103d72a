#pragma once

#include "level/CoreLevel.h"

class stage13 : public CoreLevel {
public:
    static stage13* create() { return hd::createLayer<stage13>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
    // Every death swaps the low and the high bricks, so the course alternates between two layouts.
    void resetHero() override;
};
