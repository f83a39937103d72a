#pragma once

#include "level/CoreLevel.h"

class GameObject;

class stage20 : public CoreLevel {
public:
    static stage20* create() { return hd::createLayer<stage20>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
    // Sends the big mouse bounding across the course, the grape riding on it while not taken.
    void gameStart() override;
    // Taking the grape lifts the wall.
    void checkStar() override;
    // Only the base: a taken grape and the lifted wall stay so for the rest of the level.
    void resetHero() override;

    // Waits off screen until the first tap of each run.
    GameObject* bigMouse = nullptr;
    // A prop in no registry; only this level's hooks see it.
    hd::Sprite* grape = nullptr;
};
