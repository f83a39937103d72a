#include "menus/HomeScene.h"

#include <utility>

#include "app/GameSound.h"
#include "app/Global.h"
#include "engine/actions/Actions.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "menus/SelectLevelScene.h"
#include "survival/SurviveScene.h"
#include "widgets/MenuItemCheckBox.h"

using namespace hd;

namespace {

Action* breathing() {
    return RepeatForever::create(Sequence::create(ScaleTo::create(0.5f, 0.99f), ScaleTo::create(0.5f, 1.0f)));
}

Action* bobbing(float distance, float seconds) {
    return RepeatForever::create(
        Sequence::create(MoveBy::create(seconds, Vec2(0, -distance)), MoveBy::create(seconds, Vec2(0, distance))));
}

Sprite* picture(const char* file, Vec2 at) {
    Sprite* s = Sprite::create(file);
    s->setPosition(at);
    return s;
}

void click() { GameSound::sharedGameSound()->playEffectSound("button.mp3"); }

}  // namespace

Scene* HomeScene::scene() {
    Scene* s = Scene::create();
    if (HomeScene* layer = create()) s->addChild(layer);
    return s;
}

bool HomeScene::init() {
    if (!Layer::init()) return false;
    setTouchEnabled(true);
    Global::sharedGlobal()->setup();
    initBackground();
    setKeypadEnabled(true);
    return true;
}

void HomeScene::initBackground() {
    addChild(picture("bg6.png", {480, 320}), 2);

    ParticleSystem* sparkle = ParticleSystem::create("val_ef.plist");
    sparkle->setPositionType(ParticleSystem::PositionType::Free);
    sparkle->setAutoRemoveOnFinish(true);
    sparkle->setPosition(480, 0);
    addChild(sparkle, 2);

    for (auto [file, at] : {std::pair{"home-thanrua.png", Vec2(680, 180)}, std::pair{"home-vemo.png", Vec2(560, 140)},
                            std::pair{"home-kelvar.png", Vec2(840, 136)}}) {
        Sprite* s = picture(file, at);
        s->runAction(breathing());
        addChild(s, 3);
    }

    // The title floats as the balls do. Upright, it is drawn as a plain copy of its pixels: a
    // turning picture costs the software renderer most of this screen's frame, every frame.
    Sprite* title = picture("home-text.png", {280, 520});
    title->runAction(bobbing(4, 1));
    addChild(title, 3);

    Sprite* bigBall = picture("home-ball.png", {120, 290});
    bigBall->runAction(bobbing(8, 1));
    addChild(bigBall, 2);

    Sprite* midBall = picture("home-ball.png", {550, 550});
    midBall->setScale(0.4f);
    midBall->addChild(picture("ball-star.png", {168, 176}), 100);
    midBall->runAction(bobbing(5, 0.5f));
    addChild(midBall, 2);

    Sprite* smallBall = picture("home-ball.png", {868, 440});
    smallBall->setScale(0.3f);
    smallBall->addChild(picture("ball-star.png", {168, 176}), 100);
    smallBall->addChild(picture("ball-star.png", {180, 140}), 100);
    smallBall->runAction(bobbing(4, 0.6f));
    addChild(smallBall, 2);

    // At the origin, so the items' positions are screen positions.
    menu_ = Menu::create();
    menu_->setPosition(0, 0);
    addChild(menu_, 6);

    MenuItem* survive = MenuItemImage::create("button-sur.png", "button-sur-sel.png", [this](Node*) { onSurvive(); });
    survive->setPosition(360, 276);
    survive->runAction(bobbing(5, 0.8f));
    menu_->addChild(survive, 0);

    MenuItem* play = MenuItemImage::create("home-button-play.png", "home-button-play-sel.png",
                                           [this](Node*) { selectLevelMode(); });
    play->setPosition(300, 176);
    play->runAction(bobbing(5, 0.8f));
    menu_->addChild(play, 0);

    // Every visit switches sound back on, so the switches always open in the on state.
    GameSound* sound = GameSound::sharedGameSound();
    sound->unMute();
    soundSwitch_ = MenuItemCheckBox::itemWithCheckedImage("button-sound.png", "button-sound-sel.png",
                                                          [this](Node*) { selectSound(); });
    soundSwitch_->setIsChecked(sound->effectsOn());
    soundSwitch_->setPosition(820, 600);
    soundSwitch_->setScale(1.4f);
    menu_->addChild(soundSwitch_, 999);

    musicSwitch_ = MenuItemCheckBox::itemWithCheckedImage("button-music.png", "button-music-sel.png",
                                                          [this](Node*) { selectMusic(); });
    musicSwitch_->setIsChecked(sound->musicOn());
    musicSwitch_->setPosition(900, 600);
    musicSwitch_->setScale(1.4f);
    menu_->addChild(musicSwitch_, 999);

    sound->playMusicBackground("home.mp3");
}

void HomeScene::selectLevelMode() {
    click();
    Director::instance().replaceSceneWithFade(SelectLevelScene::scene(), 0.5f);
}

void HomeScene::onSurvive() {
    click();
    Scene* run = Scene::create();
    if (SurviveScene* layer = SurviveScene::create()) run->addChild(layer);
    Director::instance().replaceSceneWithFade(run, 0.5f);
}

void HomeScene::selectSound() {
    GameSound* sound = GameSound::sharedGameSound();
    sound->setEffectEnable(soundSwitch_->getIsChecked());
    // Asked for after the switch, so switching effects off is silent.
    click();
}

void HomeScene::selectMusic() {
    GameSound* sound = GameSound::sharedGameSound();
    bool on = musicSwitch_->getIsChecked();
    sound->setMusicEnable(on);
    if (on) sound->playMusicBackground("home.mp3");
    click();
}

void HomeScene::keyBackClicked() { Director::instance().end(); }
