// The first screen: title, the play button that opens the level list, and the Back key that
// closes the game. (The full home menu, with the survival run and the sound switches, is a
// screen of its own still to come.)
#pragma once

#include "engine/scene/Layer.h"

class HomeScene : public hd::Layer {
public:
    static HomeScene* create() { return hd::createLayer<HomeScene>(); }
    static hd::Scene* scene();
    bool init() override;

    void selectLevelMode();
    void keyBackClicked() override;
};
