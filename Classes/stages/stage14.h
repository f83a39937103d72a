#pragma once

#include "level/CoreLevel.h"

class stage14 : public CoreLevel {
public:
    static stage14* create() { return hd::createLayer<stage14>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
    // The hero's lamp lights up at the first tap of every run.
    void gameStart() override;
};
