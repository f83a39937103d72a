#pragma once

#include "level/CoreLevel.h"

class stage10 : public CoreLevel {
public:
    static stage10* create() { return hd::createLayer<stage10>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
    void checkStar() override;
    // End of the star's flight: it stops, vanishes and bursts where it stands.
    void starMoveDone();

    // The star that opens the wall; a child of this level, in no registry.
    hd::Sprite* star = nullptr;
};
