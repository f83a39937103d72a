#include "menus/HomeScene.h"

#include <cmath>
#include <utility>

#include "app/GameSound.h"
#include "app/Global.h"
#include "engine/actions/Actions.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "widgets/IdleMotion.h"
#include "engine/scene/Menu.h"
#include "menus/SelectLevelScene.h"
#include "survival/SurviveScene.h"
#include "widgets/MenuItemCheckBox.h"

using namespace hd;

namespace {

// The idle movement goes by whole steps: a move by whole design units, a scale by a few set
// sizes. The pictures then stand still on most frames, and a frame where only a few moved
// repaints only those; moved by a fraction every frame, they all changed every frame and the
// whole screen was painted again, 60 times a second, for as long as the player looked at it.
class SteppedMove : public IntervalAction {
public:
    static SteppedMove* create(float duration, float dy) {
        auto* a = new SteppedMove();
        a->initWithDuration(duration);
        a->dy_ = dy;
        a->autorelease();
        return a;
    }
    void startWithTarget(Node* target) override {
        IntervalAction::startWithTarget(target);
        start_ = target->getPosition();
    }
    void update(float t) override {
        if (target_) target_->setPosition(start_.x, start_.y + std::round(dy_ * t));
    }

private:
    Vec2 start_;
    float dy_ = 0;
};

class SteppedScale : public IntervalAction {
public:
    // From the scale found to `to` in `steps` even steps.
    static SteppedScale* create(float duration, float to, int steps) {
        auto* a = new SteppedScale();
        a->initWithDuration(duration);
        a->to_ = to;
        a->steps_ = steps;
        a->autorelease();
        return a;
    }
    void startWithTarget(Node* target) override {
        IntervalAction::startWithTarget(target);
        from_ = target->getScale();
    }
    void update(float t) override {
        if (target_) target_->setScale(from_ + (to_ - from_) * std::round(t * steps_) / steps_);
    }

private:
    float from_ = 1, to_ = 1;
    int steps_ = 1;
};

// Shrinking by a hundredth and back: a pixel or two on these pictures. Still when the player
// asks for less motion (see IdleMotion).
Action* breathing() {
    const float to = idle::calm() ? 1.f : 0.99f;
    return RepeatForever::create(Sequence::create(SteppedScale::create(0.5f, to, 2), SteppedScale::create(0.5f, 1.0f, 2)));
}

Action* bobbing(float distance, float seconds) {
    const float d = idle::calm() ? 0.f : distance;
    return RepeatForever::create(Sequence::create(SteppedMove::create(seconds, -d), SteppedMove::create(seconds, d)));
}

Sprite* picture(const char* file, Vec2 at) {
    Sprite* s = Sprite::create(file);
    s->setPosition(at);
    return s;
}

void click() { GameSound::sharedGameSound()->playEffectSound("button.mp3"); }

}  // namespace

// If the layer cannot be made, the caller still gets a scene, though an empty one.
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
    // Without this the Back key would not reach keyBackClicked().
    setKeypadEnabled(true);
    return true;
}

void HomeScene::initBackground() {
    Sprite* backdrop = picture("bg6.png", {480, 320});
    backdrop->setScreenFill(Sprite::ScreenFill::Mirror);
    addChild(backdrop, 2);

    ParticleSystem* sparkle = ParticleSystem::create("val_ef.plist");
    sparkle->setPositionType(ParticleSystem::PositionType::Free);
    sparkle->setAutoRemoveOnFinish(true);
    sparkle->setPosition(480, 0);
    idle::decoration(sparkle);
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
    play->setFocusFirst(true);
    play->runAction(bobbing(5, 0.8f));
    menu_->addChild(play, 0);

    // Every visit switches sound back on, so the switches always open in the on state.
    GameSound* sound = GameSound::sharedGameSound();
    sound->unMute();
    soundSwitch_ = MenuItemCheckBox::itemWithCheckedImage("button-sound.png", "button-sound-sel.png",
                                                          [this](Node*) { selectSound(); });
    soundSwitch_->setIsChecked(sound->effectsOn());
    soundSwitch_->setPosition(820, 600);
    soundSwitch_->setScreenAnchor({1, 1});
    soundSwitch_->setScale(1.4f);
    menu_->addChild(soundSwitch_, 999);

    musicSwitch_ = MenuItemCheckBox::itemWithCheckedImage("button-music.png", "button-music-sel.png",
                                                          [this](Node*) { selectMusic(); });
    musicSwitch_->setIsChecked(sound->musicOn());
    musicSwitch_->setPosition(900, 600);
    musicSwitch_->setScreenAnchor({1, 1});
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

// The box's state is taken as the wanted setting, which relies on it having changed before this
// callback runs.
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
    // Switching music on also asks for the home track again; switching it off needs no more than
    // the setting.
    if (on) sound->playMusicBackground("home.mp3");
    click();
}

void HomeScene::keyBackClicked() { Director::instance().end(); }
