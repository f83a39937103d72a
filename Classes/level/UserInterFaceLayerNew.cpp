/*
 * Shows the life count, the level number and a pause button over a level. The owner builds it with
 * createWithLevel and then passes each new count to setLife; nothing here reads the game state.
 * The pause button pushes a pause scene on top of the current one, handing on the level number so
 * that the pause screen knows what to restart.
 */
#include "level/UserInterFaceLayerNew.h"

#include <cstdio>

#include "engine/platform/AudioEngine.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "level/PauseMenu.h"
#include "widgets/IdleMotion.h"
#include "widgets/ShakeAction.h"

using namespace hd;

UserInterFaceLayerNew* UserInterFaceLayerNew::createWithLevel(int level) {
    auto* hud = new UserInterFaceLayerNew();
    if (!hud->initWithLevel(level)) {
        hud->release();
        return nullptr;
    }
    hud->autorelease();
    return hud;
}

bool UserInterFaceLayerNew::initWithLevel(int level) {
    if (!Layer::init()) return false;
    levelNumber_ = level;

    icon_ = Sprite::create("icon-vemo.png");
    icon_->setPosition(75, 596);
    icon_->setScreenAnchor({0, 1});
    addChild(icon_);
    lifeLabel_ = Label::create("0", "hobo-32.fnt");
    // Given in the icon's own coordinates, as the label becomes its child and so shakes along with
    // it.
    lifeLabel_->setPosition(112, 30);
    icon_->addChild(lifeLabel_);

    Menu* menu = Menu::create();
    menu->setPosition(0, 0);
    addChild(menu);
    MenuItem* pause = MenuItemImage::create("img-icon-pause.png", "img-icon-pause-sel.png",
                                            [this](Node*) { selectMenu(); });
    pause->setPosition(920, 606);
    pause->setScreenAnchor({1, 1});
    menu->addItem(pause);

    char text[32];
    std::snprintf(text, sizeof text, "LEVEL: %d", level);
    levelLabel_ = Label::create(text, "hobo-32.fnt");
    levelLabel_->setPosition(480, 616);
    levelLabel_->setScreenAnchor({0.5f, 1});
    addChild(levelLabel_);
    return true;
}

void UserInterFaceLayerNew::setLife(int life) {
    // An unchanged count returns before the shake, so repeating a value shows nothing. While
    // idle::calm() holds, the shake runs with strength 0.
    if (life == lifeCount_) return;
    icon_->runAction(ShakeAction::actionWithDuration(0.5f, idle::calm() ? 0.f : 3.f));
    lifeCount_ = life;
    char text[16];
    std::snprintf(text, sizeof text, "%i", life);
    lifeLabel_->setString(text);
}

void UserInterFaceLayerNew::selectMenu() { pauseButtonPressed(); }

void UserInterFaceLayerNew::pauseButtonPressed() {
    // Straight through the audio engine: this click sounds even with effects switched off.
    AudioEngine::current()->playEffect("button.mp3");
    Director::instance().pushScene(PauseMenu::sceneWithLevel(levelNumber_));
}
