#pragma once

#include "level/CoreLevel.h"

class stage42 : public CoreLevel {
public:
    static stage42* create() { return hd::createLayer<stage42>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
    // The star opens the door once, for good.
    void checkStar() override;
    // A death undoes nothing: an opened door stays open.
    void resetHero() override;

private:
    hd::Sprite* triggerStar_ = nullptr;  // held by the world layer
    hd::Sprite* door_ = nullptr;         // held by the world layer
};
