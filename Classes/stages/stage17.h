#pragma once

#include "level/CoreLevel.h"

class stage17 : public CoreLevel {
public:
    static stage17* create() { return hd::createLayer<stage17>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
    // The lamp lights up at the first tap of every run and goes out when the level revives.
    void gameStart() override;
    void free() override;
};
