/*
 * Wraps one level in its scene and keeps the outer play state. initWithLevel builds the layer in
 * kReady with the HUD parked at y 2000; start brings the HUD into place and enters kPlaying, and
 * from then on die takes lives. The state becomes kEnded through gameOver, when the last life
 * goes, or through passLevel, and deaths no longer count.
 */
#include "level/GameScene.h"

#include "engine/actions/Actions.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "level/CoreLevel.h"
#include "level/UserInterFaceLayerNew.h"
#include "stages/StageTable.h"
#include "widgets/IdleMotion.h"

using namespace hd;

Scene* GameScene::sceneWithLevel(int n) { return sceneWithCourse(n, createStage(n)); }

Scene* GameScene::sceneWithCourse(int n, CoreLevel* level) {
    Scene* scene = Scene::create();
    auto* layer = new GameScene();
    layer->initWithLevel(n, level);  // a failed layer stays empty, as the scene still has to show
    layer->autorelease();
    scene->addChild(layer);
    return scene;
}

bool GameScene::initWithLevel(int n, CoreLevel* level) {
    if (!Layer::init()) return false;
    Sprite* bg = Sprite::create("bg4.png");
    bg->setPosition(480, 320);
    bg->setScreenFill(Sprite::ScreenFill::Mirror);
    addChild(bg, 0);
    ParticleSystem* sparkles = ParticleSystem::create("val_ef.plist");
    sparkles->setPositionType(ParticleSystem::PositionType::Free);
    sparkles->setAutoRemoveOnFinish(true);
    sparkles->setPosition(480, 102);
    idle::decoration(sparkles);
    addChild(sparkles, 0);

    levelNumber_ = n;
    // Numbers above 99 are played without being stored, so the saved current level keeps its
    // earlier value.
    if (n <= 99) {
        SettingsStore::instance().setIntegerForKey("userDefaultCurentLevel", n);
        SettingsStore::instance().flush();
    }
    level_ = level;
    // Without a level the layer keeps just its background and sparkles, and hud_ stays null too,
    // so start, gameOver and passLevel must not be called on it.
    if (!level_) return false;
    level_->setTheGame(this);
    level_->setPosition(0, 0);
    addChild(level_, 3);
    lives_ = level_->lifeCount;
    state_ = kReady;

    hud_ = UserInterFaceLayerNew::createWithLevel(n);
    hud_->setLife(lives_);
    addChild(hud_, 3, 3);
    hud_->setPosition(0, 2000);
    return true;
}

void GameScene::start() {
    state_ = kPlaying;
    if (hud_->getPositionY() > 0) hud_->setPosition(0, 0);
}

void GameScene::die() {
    // Deaths before start or after the end cost nothing. With 5 lives the first four deaths leave
    // 4, 3, 2 and 1; the fifth reaches 0 and ends the game.
    if (state_ != kPlaying || lives_ <= 0) return;
    lives_ -= 1;
    hud_->setLife(lives_);
    if (lives_ == 0) gameOver();
}

void GameScene::gameOver() {
    hud_->setPosition(0, 1000);
    Label* label = Label::create("GAME OVER", "hobo-32.fnt");
    label->setColor({255, 0, 0});
    label->setScale(0.4f);
    label->setPosition(480, 500);
    addChild(label, 4);
    label->setOpacity(0);
    label->runAction(FadeIn::create(0.5f));
    label->runAction(Sequence::create({ScaleTo::create(0.5f, 2), DelayTime::create(3), RemoveSelf::create()}));
    CoreLevel* level = level_;
    // The label grows for 0.5 s and stays for 3 s, so it is gone at 3.5 s, before failLevel runs
    // at 4 s.
    level_->runAction(Sequence::create({DelayTime::create(4), CallFunc::create([level] { level->failLevel(); })}));
    level_->gameOver();
    state_ = kEnded;
}

void GameScene::passLevel() {
    hud_->setPosition(0, 2000);
    state_ = kEnded;
}

void GameScene::nextLevel() {
    Director::instance().replaceSceneWithFade(sceneWithLevel(levelNumber_ + 1), 0.5f);
}
