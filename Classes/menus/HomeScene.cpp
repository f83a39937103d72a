#include "menus/HomeScene.h"

#include "app/GameSound.h"
#include "app/Global.h"
#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "menus/SelectLevelScene.h"

using namespace hd;

Scene* HomeScene::scene() {
    Scene* s = Scene::create();
    s->addChild(create());
    return s;
}

bool HomeScene::init() {
    if (!Layer::init()) return false;
    Global::sharedGlobal()->setup();

    Sprite* bg = Sprite::create("bg6.png");
    bg->setPosition(480, 320);
    addChild(bg, 2);
    Sprite* title = Sprite::create("home-text.png");
    title->setPosition(280, 520);
    title->setRotation(-1);
    title->runAction(RepeatForever::create(Sequence::create({RotateBy::create(1, 2), RotateBy::create(1, -2)})));
    addChild(title, 3);
    Sprite* hero = Sprite::create("home-vemo.png");
    hero->setPosition(560, 140);
    addChild(hero, 3);

    Menu* menu = Menu::create();
    menu->setPosition(0, 0);
    addChild(menu, 6);
    MenuItem* play = MenuItemImage::create("home-button-play.png", "home-button-play-sel.png",
                                           [this](Node*) { selectLevelMode(); });
    play->setPosition(300, 176);
    menu->addItem(play);

    GameSound::sharedGameSound()->unMute();
    GameSound::sharedGameSound()->playMusicBackground("home.mp3");
    setKeypadEnabled(true);
    return true;
}

void HomeScene::selectLevelMode() {
    GameSound::sharedGameSound()->playEffectSound("button.mp3");
    Director::instance().replaceSceneWithFade(SelectLevelScene::scene(), 0.5f);
}

void HomeScene::keyBackClicked() { Director::instance().end(); }
