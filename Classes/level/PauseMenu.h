// The pause screen, pushed over a level (its number) or the survival run (100 or more) while the
// scene beneath stays frozen: resume, try again, back to the menu.
#pragma once

#include "engine/scene/Layer.h"

class PauseMenu : public hd::Layer {
public:
    // Numbers from this one up mean the survival run.
    static constexpr int kSurvival = 100;

    static hd::Scene* sceneWithLevel(int level);
    bool initWithLevel(int level);

    void resumeButtonPressed();
    void restart();
    void quitButtonPressed();
    void keyBackClicked() override { resumeButtonPressed(); }
    int levelNumber() const { return levelNumber_; }

private:
    int levelNumber_ = 0;
};
