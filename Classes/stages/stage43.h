#pragma once

#include "level/CoreLevel.h"

class stage43 : public CoreLevel {
public:
    static stage43* create() { return hd::createLayer<stage43>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
    // The star springs the trap: a block slides in from the right and another falls from above.
    void checkStar() override;
    // Every run starts with the trap armed again, also after a death that sprang it.
    void gameStart() override;

private:
    void armTrap();
};
