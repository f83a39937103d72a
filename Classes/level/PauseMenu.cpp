/*
 * Builds the pause screen and carries out its three choices. The number given to sceneWithLevel is
 * kept and decides where two of the buttons lead: below kSurvival they build that level afresh or
 * open the level selection, otherwise they start a new survival run or open the home screen.
 * Resume pops this scene to uncover the one beneath; the other two replace it with a 0.5 s fade.
 */
#include "level/PauseMenu.h"

#include "app/GameSound.h"
#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "level/GameScene.h"
#include "menus/Background.h"
#include "menus/HomeScene.h"
#include "menus/SelectLevelScene.h"
#include "survival/SurviveScene.h"
#include "widgets/IdleMotion.h"

using namespace hd;

namespace {
void click() { GameSound::sharedGameSound()->playEffectSound("button.mp3"); }
}  // namespace

Scene* PauseMenu::sceneWithLevel(int level) {
    Scene* scene = Scene::create();
    auto* layer = new PauseMenu();
    if (layer->initWithLevel(level)) {
        layer->autorelease();
        scene->addChild(layer);
    } else {
        // A failed layer was neither autoreleased nor given a parent, so its creating reference is
        // dropped here; the caller still gets a scene, an empty one.
        layer->release();
    }
    return scene;
}

bool PauseMenu::initWithLevel(int level) {
    if (!Layer::init()) return false;
    levelNumber_ = level;
    setKeypadEnabled(true);

    addChild(Background::create());
    Sprite* title = Sprite::create("pauset.png");
    title->setPosition(226, 520);
    addChild(title);

    Sprite* companion = Sprite::create("pause_lupa.png");
    Size cs = companion->getContentSize();
    // Worked out from the image size: a 300 by 200 picture gets its centre at 810, 220, which puts
    // its right edge at x 960 and its top at y 320.
    companion->setPosition(960 - cs.width / 2, 320 - cs.height / 2);
    companion->setScreenAnchor({1, 0.5f});
    addChild(companion);
    companion->runAction(idle::bobbing(-10, 0.5f));  // up first

    MenuItem* resume = MenuItemImage::create("button-resume.png", "button-resume-sel.png", [this](Node*) { resumeButtonPressed(); });
    resume->setFocusFirst(true);
    Menu* menu = Menu::create({
        resume,
        MenuItemImage::create("button-tryagain.png", "button-tryagain-sel.png", [this](Node*) { restart(); }),
        MenuItemImage::create("button-mainmenu.png", "button-mainmenu-sel.png", [this](Node*) { quitButtonPressed(); }),
    });
    menu->alignItemsVerticallyWithPadding(32);
    addChild(menu);
    return true;
}

void PauseMenu::resumeButtonPressed() {
    click();
    Director::instance().popScene();
}

void PauseMenu::restart() {
    Scene* next = levelNumber_ < kSurvival ? GameScene::sceneWithLevel(levelNumber_) : SurviveScene::scene();
    Director::instance().replaceSceneWithFade(next, 0.5f);
    click();
}

void PauseMenu::quitButtonPressed() {
    Scene* next = levelNumber_ < kSurvival ? SelectLevelScene::scene() : HomeScene::scene();
    Director::instance().replaceSceneWithFade(next, 0.5f);
    click();
}
