#include "survival/SurviveScene.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "app/GameSound.h"
#include "app/HitPulse.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "level/CoreLevel.h"
#include "level/GameObject.h"
#include "level/PauseMenu.h"
#include "menus/HomeScene.h"
#include "survival/SurviceBackground.h"
#include "widgets/IdleMotion.h"

using namespace hd;

namespace {

void playEffect(const char* file) { GameSound::sharedGameSound()->playEffectSound(file); }
bool randomOdd() { return Random::next32() % 2 == 1; }

// The red "GAME OVER" of the catch, found again when the result panel brings its own title.
constexpr int kCatchTitleTag = 40;
// A lizard fades out over its last 60 units towards a message on the screen, and back in over
// a quarter of a second once the message has gone.
constexpr float kLizardFadeDistance = 60;
constexpr float kLizardFadeInTime = 0.25f;

// Changing either key makes the stored score read as 0, that is, as no earlier run.
constexpr const char* kLastScoreKey = "last-score";
constexpr const char* kBestScoreKey = "best-score";
// More metres than any run reaches, and still an int when shown: a damaged or edited store
// can hold anything.
constexpr float kMostMetres = 2e9f;

float storedMetres(const char* key) {
    float m = SettingsStore::instance().getFloatForKey(key, 0);
    return m > 0 ? std::min(m, kMostMetres) : 0;  // NaN too reads as none
}

// The integer part of a distance in metres, as every label shows it.
std::string metres(const char* format, float value) {
    char text[48];
    // The cast drops the fraction instead of rounding, so 12.9 shows as 12.
    std::snprintf(text, sizeof text, format, static_cast<int>(value));
    return text;
}

}  // namespace

Scene* SurviveScene::scene() { return sceneWithLayer(create()); }

// The timer callbacks hold a bare this, so they are taken off before the members go.
SurviveScene::~SurviveScene() {
    unscheduleUpdate();
    unscheduleAllCallbacks();
}

// ---- set-up ----

bool SurviveScene::init() {
    if (!Layer::init()) return false;
    setTouchEnabled(true, 0, true);
    blocks_.reserve(20);
    state_ = kWaiting;
    speedUpDamping_ = 30;
    roarCount_ = 0;
    roarTimer_ = 0;
    tickTimer_ = 0;

    worldLayer_ = Layer::create();
    worldLayer_->setPosition(0, 0);
    // What runs, chases and flies keeps to the design screen; the scenery fills the sides.
    worldLayer_->setDrawArea(DrawArea::Design);
    addChild(worldLayer_, 99);

    hero_ = Hero::heroWithParentNode(worldLayer_);
    hero_->setPosition(Vec2(0, kRunLineY));
    hero_->start();
    hero_->runSpeed = 300;
    hero_->jumpHeight = 100;
    hero_->jumpTime = 0.68f;

    trexSpeed_ = kTrexStartSpeed;
    trex_ = GameObject::objectWithShFile("trex.pshs", "run", "trex1");
    trex_->setPosition(hero_->position().x - kTrexStartBehind, 230);
    trex_->run();
    trex_->setRotation(20);
    worldLayer_->addChild(trex_);

    background_ = SurviceBackground::create();
    background_->setPosition(0, 0);
    addChild(background_, 0);

    messagePanel_ = Sprite::create("bg-rua.png");
    messagePanel_->setPosition(480, 380);
    messagePanel_->setVisible(false);
    addChild(messagePanel_, 7);
    figure_ = Sprite::create("ongrua1.png");
    figure_->setVisible(false);
    figure_->setPosition(120, 60);
    messagePanel_->addChild(figure_);

    overlayLayer_ = Layer::create();
    overlayLayer_->setPosition(0, 0);
    addChild(overlayLayer_, 999);
    pauseMenu_ = Menu::create();
    pauseMenu_->setPosition(0, 0);
    MenuItem* pause = MenuItemImage::create("img-icon-pause.png", "img-icon-pause-sel.png", [this](Node*) { selectMenu(); });
    pause->setPosition(920, 606);
    pause->setScreenAnchor({1, 1});
    pauseMenu_->addItem(pause);
    overlayLayer_->addChild(pauseMenu_, 999);

    tapLabel_ = Label::create("Tap to Jump !!!", "hobo-32.fnt");
    tapLabel_->setPosition(480, 360);
    tapLabel_->setColor({255, 0, 0});
    addChild(tapLabel_, 4);
    tapLabel_->setScale(1.2f);
    tapLabel_->runAction(Blink::create(5, 3));

    distanceLabel_ = Label::create("DISTANCE: 0m", "hobo-32.fnt");
    distanceLabel_->setAnchorPoint(Vec2(0, 0.5f));
    distanceLabel_->setPosition(60, 596);
    distanceLabel_->setScreenAnchor({0, 1});
    overlayLayer_->addChild(distanceLabel_, 999);

    scheduleUpdate();
    schedule("genBlock", [this](float) { genBlock(); }, 2.0f);
    schedule("genThanLan", [this](float) { genThanLan(); }, 5.0f);
    return true;
}

// ---- taps ----

bool SurviveScene::touchBegan(const Touch& t) {
    (void)t;
    if (state_ == kWaiting) {
        // The first tap only starts the run; the hero does not jump on it.
        state_ = kRunning;
        // The hero is already moving while the scene waits, so the distance counts from where the
        // first tap finds him.
        startX_ = hero_->position().x;
        tapLabel_->stopAllActions();  // first: stopping the blink puts back its starting visibility
        tapLabel_->setVisible(false);
        showMessagePanel();
        playEffect("comeon.mp3");
    } else if (state_ == kRunning) {
        if (hero_->jump2()) playEffect("jump.mp3");
    }
    // True in each state, also after the catch, when the tap does nothing.
    return true;
}

void SurviveScene::showMessagePanel() {
    // A second showing within 2 s starts the 2 s afresh instead of stacking a second bob.
    messagePanel_->stopAllActions();
    figure_->stopAllActions();
    // The bob is made of relative moves, so one cut off half-way would leave its offset behind;
    // starting from a fixed place keeps the figure from drifting.
    figure_->setPosition(120, 60);
    messagePanel_->setVisible(true);
    figure_->setVisible(true);
    figure_->runAction(RepeatForever::create(
        Sequence::create({MoveBy::create(0.3f, Vec2(0, 10)), MoveBy::create(0.3f, Vec2(0, -10))})));
    messagePanel_->runAction(Sequence::create({DelayTime::create(2), CallFunc::create([this] { free(); })}));
}

// Called as the last step of the panel's own 2 s sequence, so only the figure's endless bob has to
// be stopped here.
void SurviveScene::free() {
    figure_->stopAllActions();
    figure_->setPosition(120, 60);
    figure_->setVisible(false);
    messagePanel_->setVisible(false);
}

// ---- frame step ----

void SurviveScene::update(float dt) {
    roar(dt);
    if (state_ == kRunning) {
        tick(dt);
        if (hero_->position().x < trex_->getPositionX() + kCatchDistance) {
            gameOver();
            keepMessagesClear(dt);
            return;
        }
    }
    background_->update(dt);

    // While a jump is under way its action has already put the hero on the jump's path this
    // frame, so this adds one frame's run on top and a hit in the air slows him only on landing.
    Vec2 old = hero_->position();
    hero_->setPosition(Vec2(old.x + hero_->runSpeed * dt, old.y));
    trex_->setPosition(trex_->getPositionX() + trexSpeed_ * dt, trex_->getPositionY());
    background_->updatePos(old.x - hero_->position().x);
    updateCamera(dt);

    if (state_ == kRunning) {
        moveBricks();
        cleanUpBricks();
    }
    keepMessagesClear(dt);
}

// The lizards fly in the world layer, which is drawn over the sad hero's card and the red
// "GAME OVER" and may reach the result panel's edge. A lizard nearing a message fades out with
// the distance left and is gone by the time it touches it, so nothing of the world is ever drawn
// over what the run tells the player; once clear of every message it fades back in.
void SurviveScene::keepMessagesClear(float dt) {
    Rect messages[3];
    int count = 0;
    if (messagePanel_->isVisible()) messages[count++] = messagePanel_->worldBoundingBox();
    if (const Node* title = getChildByTag(kCatchTitleTag)) messages[count++] = title->worldBoundingBox();
    if (resultPanel_) messages[count++] = resultPanel_->worldBoundingBox();
    for (Node* child : worldLayer_->getChildren()) {
        auto* lizard = dynamic_cast<GameObject*>(child);
        if (!lizard || lizard == trex_) continue;
        Sprite* body = lizard->sprite();
        const Rect box = body->worldBoundingBox();
        float gap = kLizardFadeDistance;  // how far the lizard is from the nearest message
        for (int i = 0; i < count; ++i) {
            const Rect& m = messages[i];
            const float apart = std::max({m.minX() - box.maxX(), box.minX() - m.maxX(), m.minY() - box.maxY(),
                                          box.minY() - m.maxY()});
            gap = std::min(gap, apart);
        }
        const float allowed = 255 * std::clamp(gap / kLizardFadeDistance, 0.f, 1.f);
        const float back = body->getOpacity() + 255 * dt / kLizardFadeInTime;
        body->setOpacity(static_cast<uint8_t>(std::min(allowed, back)));
    }
}

// Ticks a little over every 0.8 s in each state, before the first tap too. A tick has an even
// chance of the running sound, and a fifth one also an even chance of a roar, picked from trex1 to
// trex3.
void SurviveScene::roar(float dt) {
    roarTimer_ += dt;
    if (roarTimer_ <= 0.8f) return;
    roarTimer_ = 0;
    roarCount_ += 1;
    if (roarCount_ < 0) return;  // silenced after the catch
    if (roarCount_ % 5 == 0 && randomOdd()) {
        char file[16];
        std::snprintf(file, sizeof file, "trex%u.mp3", static_cast<unsigned>(Random::next32() % 3 + 1));
        playEffect(file);
    }
    if (randomOdd()) playEffect("trexrun.mp3");
}

// Speeds the hero up in steps a little over 0.1 s apart, each adding 32 - speedUpDamping_. A hit
// sets the damping to 0, so the first steps after it add around 30; the damping then climbs by 20
// a second and is back at 30 after 1.5 s, where a step adds 2. Lost pace thus returns fast and new
// pace slowly.
void SurviveScene::tick(float dt) {
    tickTimer_ += dt;
    speedUpDamping_ = std::min(30.f, speedUpDamping_ + 20 * dt);
    if (tickTimer_ <= 0.1f) return;
    tickTimer_ = 0;
    hero_->runSpeed = std::min(kMaxRunSpeed, hero_->runSpeed + 32 - speedUpDamping_);
    float heroX = hero_->position().x;
    // Far enough ahead, the T-rex takes on the hero's pace and keeps the gap.
    if (heroX - trex_->getPositionX() > 480 && trexSpeed_ < hero_->runSpeed) trexSpeed_ = hero_->runSpeed;
    // A hundred units make a metre, so at runSpeed 300 the distance grows by 3 a second. The last
    // value set here is the score showGameOver() uses.
    distance_ = (heroX - startX_) / 100;
    distanceLabel_->setString(metres("DISTANCE: %dm", distance_));
}

void SurviveScene::updateCamera(float dt) {
    (void)dt;
    // Layer x plus hero x comes to kHeroScreenX, which pins him to one place on the screen. It has
    // to follow his move, or the view would trail by a frame.
    worldLayer_->setPosition(kHeroScreenX - hero_->position().x, 0);
}

void SurviveScene::moveBricks() {
    float trexX = trex_->getPositionX();
    for (const RefPtr<Sprite>& brick : blocks_) {
        // A thrown brick is left to its jump; testing it again would start another jump and sound
        // on each frame.
        if (brick->getTag() >= kThrownTag) continue;
        Vec2 at = brick->getPosition();
        // The T-rex knocks away a brick with y over 120 once it is less than 180 ahead, and a
        // lower one at less than 50. This comes before the hit test, so a brick thrown this frame
        // cannot hit the hero.
        if ((at.y > 120 && at.x < trexX + 180) || at.x < trexX + 50) {
            brick->runAction(JumpBy::create(0.4f, Vec2(-400, 0), 80, 1));
            brick->setTag(kThrownTag);
            playEffect("stand.mp3");
        } else if (brick->getTag() == kLiveTag && hero_->checkHited(brick->boundingBox())) {
            vacham();
            // One hit per brick: while the two still overlap, a live tag would cut the speed again
            // each frame, from 400 to 40 to 4.
            brick->setTag(kHitTag);
            hero_->runSpeed /= 10;
            // The T-rex loses the pace it took from the hero in tick(), which gives the slowed
            // hero time to recover.
            trexSpeed_ = kTrexStartSpeed;
        }
    }
}

void SurviveScene::cleanUpBricks() {
    float limit = hero_->position().x - kCleanUpBehind;
    auto behind = [limit](const RefPtr<Sprite>& b) {
        if (b->getPositionX() >= limit) return false;
        // blocks_ still holds a reference here, so the brick stays valid until erase() drops it.
        // remove_if asks about each brick once, so none is removed twice.
        b->removeFromParent();
        return true;
    };
    blocks_.erase(std::remove_if(blocks_.begin(), blocks_.end(), behind), blocks_.end());
}

// ---- bricks and lizards ----

void SurviveScene::genBlock() {
    if (state_ != kRunning) return;
    // One call in three lays nothing. The others try a brick at kBrickSpawnAhead, then r decides:
    // 0 to 2 may add a second ground brick (s of 0 or 1, so two times in five), 3 to 5 adds a
    // raised bar.
    if (Random::next32() % 3 == 0) return;
    float x = hero_->position().x;
    addGroundBrick(32, x + kBrickSpawnAhead);
    uint32_t r = Random::next32() % 6;
    if (r <= 2) {
        uint32_t s = Random::next32() % 5;
        if (s == 0) addGroundBrick(32, x + 1220);
        else if (s == 1) addGroundBrick(64, x + 1200);
    } else {
        // A raised bar to run under. The product wraps in 32 bits, as the layout always has.
        // The group's own brick stands at least 88 before it, so only older bars can crowd one.
        uint32_t k = (Random::next32() * 120u) % 10u;
        // With r from 3 to 5 the bar is 128, 160 or 192 wide. The shift k varies only because of
        // the wrap: 120 is a multiple of 10, so a product in a wider type would make it 0 each
        // time.
        float width = static_cast<float>((r + 1) * 32);
        addBlock(Size(width, 32), Vec2(x + 1200 + static_cast<float>(k), kRaisedBarY), kLiveTag);
    }
}

// A slowed hero can still be under the last group's bar when the next group spawns, and a
// brick under or just past that bar's end leaves no jump that clears both. Such a brick is left
// out of its group; every draw is still made, so the run's rhythm and later groups are as before.
void SurviveScene::addGroundBrick(float width, float x) {
    // Takes x as the brick's centre and widens its span by the clearance on both sides.
    if (nearLiveBar(x - width / 2 - kBarClearance, x + width / 2 + kBarClearance)) return;
    addBlock(Size(width, 32), Vec2(x, kGroundBrickY), kLiveTag);
}

bool SurviveScene::nearLiveBar(float minX, float maxX) const {
    for (const RefPtr<Sprite>& b : blocks_) {
        // Comparing floats exactly works because a live bar stays at the very y it was given;
        // thrown bars, whose jump changes y, are already out by their tag.
        if (b->getTag() != kLiveTag || b->getPositionY() != kRaisedBarY) continue;
        Rect bar = b->boundingBox();
        // Strict on both sides, so spans that merely touch do not count as near.
        if (maxX > bar.minX() && minX < bar.maxX()) return true;
    }
    return false;
}

Sprite* SurviveScene::addBlock(Size size, Vec2 position, int tag) {
    Sprite* brick = CoreLevel::tiledSprite("brick2.png", size);
    if (Texture* texture = brick->getTexture()) texture->setLinearFilter(true);  // none when brick2.png is missing
    // This reference keeps a brick valid for the loops over blocks_ even after it has left the
    // layer.
    blocks_.emplace_back(brick);
    brick->setPosition(position);
    worldLayer_->addChild(brick, 99, tag);
    return brick;
}

// Two calls in three send a lizard across at y 320 to 519 and scale 0.5 to 0.9. It covers 1000 to
// the left in 8 s and then removes itself. Being absent from blocks_, it is never tested against
// the hero.
void SurviveScene::genThanLan() {
    if (Random::next32() % 3 == 0) return;
    GameObject* lizard = GameObject::objectWithShFile("animals.pshs", "mouse", "thanlanbay1");
    worldLayer_->addChild(lizard, 3);
    lizard->flipX();
    float y = static_cast<float>(Random::next32() % 200) + 320;
    lizard->setPosition(hero_->position().x + 1000, y);
    lizard->setScale(static_cast<float>(Random::next32() % 5) / 10 + 0.5f);
    lizard->setState("thanlanbay");
    lizard->runAction(Sequence::create({JumpBy::create(8, Vec2(-1000, 0), 40, 6), RemoveSelf::create()}));
}

// ---- hits ----

void SurviveScene::addCrashMark(float scale, bool stays) {
    Sprite* crash = Sprite::create("crash1.png");
    crash->setPosition(hero_->position() + Vec2(10, 0));
    crash->setScale(scale);
    crash->setOpacity(0);
    // In the world layer the mark stays where the hit was while the hero runs on.
    worldLayer_->addChild(crash, 999);
    if (stays) {
        crash->runAction(FadeIn::create(0.2f));
        return;
    }
    // Both parts start together: the mark is full at 0.2 s, begins to fade at 0.5 s and is removed
    // at 1 s.
    crash->runAction(Spawn::create({
        FadeIn::create(0.2f),
        Sequence::create({DelayTime::create(0.5f), FadeOut::create(0.5f), RemoveSelf::create()}),
    }));
}

void SurviveScene::vacham() {
    hero_->rung();
    speedUpDamping_ = 0;
    addCrashMark(1, false);
    showMessagePanel();
    if (randomOdd()) playEffect("fail.mp3");
    playEffect("stand.mp3");
    hitPulse();
}

void SurviveScene::selectMenu() {
    playEffect("button.mp3");
    // Pushed rather than replaced, so the run is still there to return to.
    Director::instance().pushScene(PauseMenu::sceneWithLevel(PauseMenu::kSurvival));
}

// ---- game over and scores ----

void SurviveScene::gameOver() {
    Label* over = Label::create("GAME OVER", "hobo-32.fnt");
    over->setColor({255, 0, 0});
    over->setScale(0.4f);
    over->setPosition(480, 500);
    over->setOpacity(0);
    addChild(over, 4, kCatchTitleTag);
    over->runAction(FadeIn::create(0.5f));
    over->runAction(Sequence::create({ScaleTo::create(0.5f, 2), DelayTime::create(3), RemoveSelf::create()}));

    runAction(Sequence::create({DelayTime::create(3), CallFunc::create([this] { showGameOver(); })}));
    addCrashMark(2, true);

    hero_->runSpeed = 0;
    trexSpeed_ = 0;
    trex_->runAction(JumpBy::create(0.5f, Vec2(186, 0), 200, 1));
    trex_->setRotation(30);
    trex_->setState("attack");

    showMessagePanel();
    playEffect("trex3.mp3");
    for (const RefPtr<Sprite>& brick : blocks_) brick->removeFromParent();
    state_ = kOver;
    overlayLayer_->setPosition(0, 1000);  // the pause button and the distance go off the screen
    roarCount_ = -1000;                   // the T-rex stays silent for 1000 roar ticks
}

void SurviveScene::showGameOver() {
    // The panel brings its own "GAME OVER": the red one of the catch, due to go half a second
    // later, goes now, so the two titles are never on the screen together.
    removeChildByTag(kCatchTitleTag);
    resultPanel_ = Sprite::create("gameover-bg.png");
    resultPanel_->setPosition(480, 320);
    addChild(resultPanel_, 999);

    auto pulse = [](Node* n, float seconds) { n->runAction(idle::breathing(1.04f, seconds)); };
    Sprite* icon = Sprite::create("trex-icon.png");
    icon->setAnchorPoint(Vec2(0.5f, 0));
    icon->setPosition(762, 75);
    resultPanel_->addChild(icon);
    pulse(icon, 0.8f);
    Sprite* title = Sprite::create("gameover-text.png");
    title->setPosition(480, 536);
    resultPanel_->addChild(title);
    pulse(title, 2);

    Menu* buttons = Menu::create();
    buttons->setPosition(0, 0);
    MenuItem* again = MenuItemImage::create("button-tryagain.png", "button-tryagain-sel.png", [this](Node*) { tryAgain(); });
    again->setPosition(688, 122);
    again->setFocusFirst(true);
    buttons->addItem(again);
    MenuItem* menu = MenuItemImage::create("button-mainmenu.png", "button-mainmenu-sel.png", [this](Node*) { home(); });
    menu->setPosition(258, 122);
    buttons->addItem(menu);
    resultPanel_->addChild(buttons, 999);

    resultPanel_->setScale(0.3f);
    resultPanel_->runAction(ScaleTo::create(0.5f, 1));

    SettingsStore& store = SettingsStore::instance();
    float d = distance_;
    float last = storedMetres(kLastScoreKey);
    float best = storedMetres(kBestScoreKey);
    if (last <= 0) last = d;  // no earlier run
    if (d > best) {
        best = d;
        store.setFloatForKey(kBestScoreKey, best);
    }

    auto scoreLabel = [this](const std::string& text, float y) {
        Label* l = Label::create(text, "hobo-32.fnt");
        l->setAnchorPoint(Vec2(0, 0.5f));
        l->setScale(1.2f);
        l->setPosition(140, y);
        resultPanel_->addChild(l, 99);
        return l;
    };
    scoreLabel_ = scoreLabel(metres("SCORE: %dm", d), 396);
    lastScoreLabel_ = scoreLabel(metres("LAST SCORE: %dm", last), 310);
    lastScoreLabel_->setColor({0, 240, 195});
    bestScoreLabel_ = scoreLabel(metres("BEST SCORE: %dm", best), 224);
    bestScoreLabel_->setColor({240, 250, 120});

    store.setFloatForKey(kLastScoreKey, d);
    store.flush();
}

// Builds a fresh scene, so nothing from the ended run has to be reset.
void SurviveScene::tryAgain() { Director::instance().replaceSceneWithFade(SurviveScene::scene(), 0.5f); }

void SurviveScene::home() { Director::instance().replaceSceneWithFade(HomeScene::scene(), 0.5f); }
