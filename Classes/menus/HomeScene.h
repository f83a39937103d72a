// The first screen and the one every "home" button returns to: the animated title, the play and
// survival buttons, and the music and sound-effect switches. The Back key here quits the game.
#pragma once

#include "engine/scene/Layer.h"

namespace hd {
class Menu;
}
class MenuItemCheckBox;

class HomeScene : public hd::Layer {
public:
    static HomeScene* create() { return hd::createLayer<HomeScene>(); }
    // A new scene holding a new home menu.
    static hd::Scene* scene();
    bool init() override;

    // Every picture, animation and button, then the home music.
    void initBackground();
    void selectLevelMode();  // play button: the level list
    void onSurvive();        // survival button
    void selectSound();      // sound switch: effects on or off
    void selectMusic();      // music switch: music on or off
    void keyBackClicked() override;

    MenuItemCheckBox* soundSwitch() const { return soundSwitch_; }
    MenuItemCheckBox* musicSwitch() const { return musicSwitch_; }

private:
    // Not owning: the node tree holds them.
    hd::Menu* menu_ = nullptr;
    MenuItemCheckBox* soundSwitch_ = nullptr;
    MenuItemCheckBox* musicSwitch_ = nullptr;
};
