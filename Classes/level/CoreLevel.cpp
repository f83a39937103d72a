/*
 * Runs one level from the first tap to the result screen: builds the scene, adds blocks and
 * creatures for a course, and judges each frame. update() looks for the finish, then for a
 * collision, and only then moves the hero; touchBegan() starts the run or makes him jump. A death
 * goes through die(), which hides him and queues free() to hand the level back two seconds later.
 * A finish leads to showLevelComplete(), where the remaining lives become stars, and the last star
 * shown triggers the unlock and the saving. Lives and game state belong to theGame_, which may be
 * null.
 */
#include "level/CoreLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "app/GameSound.h"
#include "app/HitPulse.h"
#include "app/Global.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "level/GameObject.h"
#include "level/GameScene.h"
#include "level/Hero.h"
#include "menus/Background.h"
#include "menus/SelectLevelScene.h"
#include "sprites/SpriteSheet.h"

using namespace hd;

namespace {

void playEffect(const char* file) { GameSound::sharedGameSound()->playEffectSound(file); }

// "One time in n": a fresh 32-bit number divisible by n.
bool oneTimeIn(uint32_t n) { return Random::next32() % n == 0; }

// Removes itself when it finishes, so callers add it to a parent and keep no pointer.
ParticleSystem* burst(const char* plist, Vec2 at) {
    ParticleSystem* p = ParticleSystem::create(plist);
    p->setPositionType(ParticleSystem::PositionType::Free);
    p->setAutoRemoveOnFinish(true);
    p->setPosition(at);
    return p;
}

}  // namespace

CoreLevel::~CoreLevel() { unscheduleUpdate(); }

// ---- construction ----

bool CoreLevel::init() {
    if (!Layer::init()) return false;
    setTouchEnabled(true, 0, true);
    // The course plays on the design screen only: a wider screen's sides show the backdrop and
    // the ground, never a block, creature or the hero running out.
    setDrawArea(DrawArea::Design);
    backBlockMoved = false;
    started = false;
    floorY = 106;
    // A little past the right edge: with a window size 960 wide the finish is at 996.
    finishX = Director::instance().getWinSize().width + 36;
    objects.reserve(5);
    blocks.reserve(5);
    stars.reserve(5);

    worldLayer = Layer::create();
    addChild(worldLayer, 3);
    // Keep this layer at the origin. Some blocks are its children and others are the level's own,
    // yet checkCollision compares both with the hero's position directly.
    worldLayer->setPosition(0, 0);

    Hero* h = Hero::heroWithParentNode(worldLayer);

    tapPrompt = Label::create("Tap to Jump !!!", "hobo-32.fnt");
    tapPrompt->setPosition(480, 360);
    tapPrompt->setColor({255, 0, 0});
    addChild(tapPrompt, 4);
    tapPrompt->setScale(1.2f);
    tapPrompt->runAction(Blink::create(5, 3));

    Size hs = h->heroSize();
    // Lifted by 8 here but by 5 on every restart. For a hero 60 high the centre starts at 106 + 8
    // + 30 = 144 and later returns to 141.
    h->setPosition(Vec2(hs.width, floorY + 8 + hs.height / 2));
    hero = h;

    messagePanel = Sprite::create("bg-rua.png");
    messagePanel->setPosition(480, 380);
    messagePanel->setVisible(false);
    addChild(messagePanel, 7);
    passPicture = Sprite::create("ongrua2.png");
    passPicture->setVisible(false);
    passPicture->setPosition(120, 64);
    messagePanel->addChild(passPicture);
    deathPicture = Sprite::create("ongrua1.png");
    deathPicture->setVisible(false);
    deathPicture->setPosition(120, 60);
    messagePanel->addChild(deathPicture);

    Sprite* ground = Sprite::create("bg4-bottom.png");
    ground->setPosition(480, 55);
    // Set apart from the layer's own draw area, so the ground reaches across a wider screen's
    // sides while the course stays within the design screen.
    ground->setScreenFill(Sprite::ScreenFill::Mirror);
    ground->setDrawArea(DrawArea::Screen);
    addChild(ground, 0);

    scheduleUpdate();
    makeScoreLayer();
    // The number of lives worth five stars, not a counter: showLevelComplete divides by it, so it
    // must not be zero.
    lifeCount = 5;
    // The fewest stars that open the next level. addStar reaches decideUnlock only with at least
    // one star, so at 1 every such finish qualifies.
    unlockStars = 1;
    starCount = 0;
    setKeypadEnabled(true);
    return true;
}

void CoreLevel::makeScoreLayer() {
    scoreLayer = Layer::create();
    addChild(scoreLayer, 20);
    // Built in advance and parked off screen; showLevelComplete moves it to the origin. Both
    // characters and both titles wait at opacity 0 until the result picks a pair.
    scoreLayer->setPosition(2000, 2000);
    scoreLayer->addChild(Background::create());

    auto breathe = [](Node* n) {
        n->runAction(RepeatForever::create(
            Sequence::create({ScaleTo::create(0.5f, 0.95f), ScaleTo::create(0.5f, 1.0f)})));
        // The two moves cancel out, so the endless loop never drifts from the position set before
        // it.
        n->runAction(RepeatForever::create(
            Sequence::create({MoveBy::create(0.5f, Vec2(0, -2)), MoveBy::create(0.5f, Vec2(0, 2))})));
        n->setOpacity(0);
    };
    winCharacter = Sprite::create("lose_lupawin.png");
    winCharacter->setPosition(480, 74);
    scoreLayer->addChild(winCharacter);
    breathe(winCharacter);
    loseCharacter = Sprite::create("lose_lupalose.png");
    loseCharacter->setPosition(480, 74);
    scoreLayer->addChild(loseCharacter);
    breathe(loseCharacter);

    loseTitle = Sprite::create("lose_t.png");
    loseTitle->setPosition(480, 480);
    loseTitle->setOpacity(0);
    scoreLayer->addChild(loseTitle);
    winTitle = Sprite::create("lose_win.png");
    winTitle->setPosition(480, 480);
    winTitle->setOpacity(0);
    scoreLayer->addChild(winTitle);
}

// ---- building operations ----

namespace {

// The outline each tile picture draws inside its edges (the generated art's mortar and stone rims):
// left and right, top and bottom.
Size tileBorderOf(const char* file) {
    // The name must not be null. A file that matches neither case gets an empty border.
    const std::string_view name(file);
    if (name == "smallCube.png") return {2, 2};
    if (name.starts_with("brick")) return {3, 1};
    return {};
}

}  // namespace

Sprite* CoreLevel::tiledSprite(const char* file, Size size) {
    Sprite* s = Sprite::create(file, Rect(0, 0, size.width, size.height));
    s->setRepeatWrap(true);
    // A 300-wide bar or a 40-high block would end mid-brick: the tiles stretch a little instead.
    s->setRepeatWhole(true);
    // A 6-wide bar keeps a whole outline and a bright face instead of a squeezed tile.
    s->setTileBorder(tileBorderOf(file));
    return s;
}

void CoreLevel::addLevelBlocks(const char* file, std::initializer_list<BlockSpec> course) {
    for (const BlockSpec& b : course) addLevelBlock(file, b.size, b.at);
}

Sprite* CoreLevel::addLevelBlock(const char* file, Size size, Vec2 position, int z, int tag) {
    Sprite* b = tiledSprite(file, size);
    b->setPosition(position);
    addChild(b, z, tag);
    // Being listed here is what makes a block deadly: checkCollision walks this list, not the
    // children of a layer.
    blocks.emplace_back(b);
    return b;
}

Sprite* CoreLevel::addWorldBlock(Sprite* b, Vec2 position, int tag) {
    b->setPosition(position);
    worldLayer->addChild(b, -1, tag);
    blocks.emplace_back(b);
    return b;
}

Sprite* CoreLevel::addBlock(Size size, Vec2 position, int tag) {
    return addWorldBlock(tiledSprite("brick2.png", size), position, tag);
}

Sprite* CoreLevel::addBlock2(Size size, Vec2 position, int tag) {
    return addWorldBlock(tiledSprite("brick3.png", size), position, tag);
}

Sprite* CoreLevel::addBlockBack(Vec2 position, int tag) {
    // The tag alone marks a trap: checkCollision and update look for tags of kTrapTag or more.
    // Pass a tag of 0 or more here, and keep the tags of ordinary blocks below kTrapTag, or they
    // would slide too.
    return addWorldBlock(Sprite::create("brickback.png"), position, tag + kTrapTag);
}

Sprite* CoreLevel::addHelpStar(Vec2 position, int tag) {
    Sprite* s = Sprite::create("PowerStar.png");
    s->setScale(0.5f);
    s->setPosition(position);
    // The swing starts at one end, so turning by 30 and back rocks the star evenly between -15 and
    // 15.
    s->setRotation(-15);
    s->runAction(RepeatForever::create(Sequence::create({RotateBy::create(0.5f, 30), RotateBy::create(0.5f, -30)})));
    worldLayer->addChild(s, 0, tag);
    stars.emplace_back(s);
    return s;
}

GameObject* CoreLevel::addObjectWithShFile(const char* document, const char* sheet, const char* sprite, Vec2 position,
                                           int tag) {
    GameObject* o = GameObject::objectWithShFile(document, sheet, sprite);
    o->setPosition(position);
    o->run();
    worldLayer->addChild(o, 0, tag);
    // Anything added here kills on touch, as checkCollision tests this list before the blocks.
    objects.emplace_back(o);
    return o;
}

GameObject* CoreLevel::addObjectMouse(Vec2 position, int tag) {
    return addObjectWithShFile("animals.pshs", "mouse", "muc1", position, tag);
}

void CoreLevel::addBurst(const char* plist, Vec2 at) { addChild(burst(plist, at)); }

void CoreLevel::addStarEffectFrom(Vec2 position) { worldLayer->addChild(burst("starCrash.plist", position), 0); }

void CoreLevel::addEffectKhoiFromPos(Vec2 position) {
    Sprite* puff = SpriteSheet::createSprite("ef4920", "khoi", "FoxSheet.pshs");
    SpriteSheet::prepareAnimation(puff, "khoi", "FoxSheet.pshs");
    SpriteSheet::playAnimation(puff);
    puff->setPosition(position);
    worldLayer->addChild(puff, 15);
    // Takes itself away after 0.6 s, so a tap can leave a puff without anyone tracking it.
    puff->runAction(Sequence::create({DelayTime::create(0.6f), RemoveSelf::create()}));
}

// ---- hooks ----

Vec2 CoreLevel::heroStart(float lift) const {
    // The vertical position is the hero's centre: with the floor at 106, a lift of 5 and a height
    // of 60 it is 106 + 5 + 30 = 141.
    Size hs = hero->heroSize();
    return {hs.width, floorY + lift + hs.height / 2};
}

void CoreLevel::resetHero() {
    hero->stop();
    hero->setPosition(heroStart(5));
    // Put back, not run back: the frames until the next step show him at the start already.
    for (Node* n : {static_cast<Node*>(hero->hitBox()), static_cast<Node*>(hero->body()), static_cast<Node*>(hero->light())})
        n->markTeleported();
    // Makes the next tap start the run again instead of jumping.
    started = false;
}

void CoreLevel::blinkTapPrompt() {
    // Stopped before it is shown: a blink that is cut short restores its earlier visibility, which
    // could hide the prompt again.
    tapPrompt->stopAllActions();
    tapPrompt->setVisible(true);
    tapPrompt->runAction(Blink::create(5, 3));
}

void CoreLevel::free() {
    // A death before the first tap costs no life; the level must come back from it too, or it
    // would stay busy for good and ignore every tap.
    int state = gameState();
    // In any other state nothing is undone: isBusy stays true, so touchBegan goes on refusing
    // taps, and the hero stays hidden.
    if (state != GameScene::kPlaying && state != GameScene::kReady) return;
    // The bob may be cut off halfway through its 10 units, so the picture is put back by hand;
    // otherwise each death could shift it.
    deathPicture->stopAllActions();
    deathPicture->setPosition(120, 60);
    deathPicture->setVisible(false);
    messagePanel->setVisible(false);
    isBusy = false;
    hero->setVisible(true);
    blinkTapPrompt();
}

void CoreLevel::gameStart() {
    // Stop the blink first: stopping it puts back the visibility it started with.
    tapPrompt->stopAllActions();
    tapPrompt->setVisible(false);
}

// ---- rules ----

int CoreLevel::gameState() const { return theGame_ ? theGame_->state() : GameScene::kReady; }

bool CoreLevel::checkPassed() const { return hero->position().x >= finishX; }

bool CoreLevel::touchBegan(const Touch& t) {
    (void)t;
    // Holds from die() until free(), about two seconds, so an eager tap cannot start a run while
    // the death message shows.
    if (isBusy) return false;
    if (gameState() == GameScene::kEnded) {
        messagePanel->setVisible(false);
        return false;
    }
    // The first tap only starts the run; jumps begin with the second. After a death resetHero
    // clears the flag, so the same holds for every new try.
    if (!started) {
        messagePanel->setVisible(false);
        if (theGame_) theGame_->start();
        started = true;
        hero->start();
        gameStart();
        addEffectKhoiFromPos(Vec2(hero->position().x, 152));
        hero->setPosition(heroStart(5));
        return true;
    }
    // The puff and the sound follow only a jump the hero accepted; a refused one still counts as a
    // handled touch.
    if (hero->jump()) {
        messagePanel->setVisible(false);
        addEffectKhoiFromPos(Vec2(hero->position().x, 152));
        playEffect("jump.wav");
    }
    return true;
}

// Loops for good, so whoever starts it must stop it: free() does so for the death picture and
// showLevelComplete for the pass picture.
void CoreLevel::bob(Node* picture) {
    picture->runAction(RepeatForever::create(
        Sequence::create({MoveBy::create(0.3f, Vec2(0, 10)), MoveBy::create(0.3f, Vec2(0, -10))})));
}

void CoreLevel::update(float dt) {
    // Tested before the collision, so a hero who crosses the finish and touches something in the
    // same frame has passed.
    if (checkPassed()) {
        hero->stop();
        if (oneTimeIn(2)) playEffect("ok.mp3");
        // Without this the next frame would find the hero past the finish again and queue a second
        // result screen.
        unscheduleUpdate();
        messagePanel->setVisible(true);
        passPicture->setVisible(true);
        bob(passPicture);
        messagePanel->runAction(
            Sequence::create({DelayTime::create(2), CallFunc::create([this] { showLevelComplete(); })}));
        return;
    }
    if (checkCollision()) {
        // Needs the place of the crash, so it must come before resetHero moves the hero back to
        // the start.
        worldLayer->addChild(burst("square.plist", hero->position()));
        // The life is taken here, not in die(). By now free() is already queued, and two seconds
        // later it acts on the state this call leaves behind.
        if (theGame_) theGame_->die();
        resetHero();
        // A sprung trap slid 200 to the right in 0.2 s. The half-second wait lets that slide end
        // before the move of -200 cancels it.
        if (backBlockMoved) {
            for (auto& b : blocks)
                if (b->getTag() >= kTrapTag)
                    b->runAction(Sequence::create({DelayTime::create(0.5f), MoveBy::create(0.5f, Vec2(-200, 0))}));
            backBlockMoved = false;
        }
        return;
    }
    if (started) {
        checkStar();
        updateHero(dt);
    }
}

// Has side effects besides its answer: it calls die() on a hit and springs traps. It returns at
// the first hit, so touching two things in one frame is a single death.
bool CoreLevel::checkCollision() {
    for (auto& o : objects) {
        if (hero->checkHited(o->boundingBox())) {
            die();
            return true;
        }
    }
    for (auto& b : blocks) {
        if (hero->checkHited(b->boundingBox())) {
            die();
            return true;
        }
        // A trap at x 600 springs once the hero is past 500 and comes to rest at 800. The flag
        // allows one spring per try; update clears it after a death.
        if (!backBlockMoved && b->getPositionX() - hero->position().x < 100 && b->getTag() >= kTrapTag) {
            b->runAction(MoveBy::create(0.2f, Vec2(200, 0)));
            backBlockMoved = true;
        }
    }
    return false;
}

void CoreLevel::die() {
    if (oneTimeIn(3)) playEffect("fail.mp3");
    Sprite* crash = Sprite::create("crash1.png");
    crash->setPosition(hero->position());
    worldLayer->addChild(crash, 15);
    crash->setOpacity(0);
    // Both parts run side by side: visible by 0.2 s, held until 0.5 s, faded out and removed at 1
    // s, well before free() brings the hero back.
    crash->runAction(Spawn::create({
        FadeIn::create(0.2f),
        Sequence::create({DelayTime::create(0.5f), FadeOut::create(0.5f), RemoveSelf::create()}),
    }));
    playEffect("break.mp3");
    hitPulse();
    // Only hides the hero and blocks taps; moving him back to the start is left to update(), after
    // this returns.
    busy();
    messagePanel->setVisible(true);
    deathPicture->setVisible(true);
    bob(deathPicture);
    messagePanel->runAction(Sequence::create({DelayTime::create(2), CallFunc::create([this] { free(); })}));
}

void CoreLevel::busy() {
    isBusy = true;
    hero->setVisible(false);
}

void CoreLevel::updateHero(float dt) {
    if (hero->jumpState == 0) hero->run(dt);
}

void CoreLevel::gameOver() { hero->hideAll(); }

void CoreLevel::failLevel() {
    hero->stop();
    unscheduleUpdate();
    // Skips the pass message and its two-second wait but ends on the same screen, where the lives
    // left decide between the winning and the losing picture.
    showLevelComplete();
}

// ---- result screen ----

void CoreLevel::showLevelComplete() {
    messagePanel->setVisible(false);
    passPicture->stopAllActions();
    if (theGame_) theGame_->passLevel();
    scoreLayer->setPosition(0, 0);
    playEffect("clearwave.mp3");
    resultShown_ = true;

    int livesLeft = theGame_ ? theGame_->lives() : 0;
    // Lives are scaled to five stars: 3 of 5 gives 3, 2 of 3 gives 3.33 and so 3, 1 of 2 gives 2.5
    // and so 3. The cap matters if more lives are left than lifeCount. With no game there are no
    // lives, which shows the losing screen.
    double exact = static_cast<double>(livesLeft) * 5.0 / static_cast<double>(lifeCount);
    starCount = std::min(5, static_cast<int>(std::lround(exact)));  // halves away from zero
    starsShown = 0;

    for (int i = 0; i < 5; ++i) {
        Sprite* empty = Sprite::create("img-star0.png");
        // addStar uses the same spacing, 480 to 800 in steps of 80, so each star won lands exactly
        // on an empty one. Change both together.
        empty->setPosition(480 + 80 * i, 320);
        scoreLayer->addChild(empty);
    }

    Menu* menu = Menu::create();
    menu->setPosition(0, 0);
    scoreLayer->addChild(menu);
    nextLevelItem = MenuItemImage::create("img-nextLevel.png", "img-nextLevel-sel.png", [this](Node*) { nextLevel(); });
    // Both buttons wait off screen to the left. With stars to count, decideUnlock brings in the
    // right ones after the last star; without any, only the retry button is placed, just below.
    nextLevelItem->setPosition(-840, 135);
    menu->addItem(nextLevelItem);
    tryAgainItem = MenuItemImage::create("img-tryagain.png", "img-tryagain-sel.png", [this](Node*) { tryAgain(); });
    tryAgainItem->setPosition(-1680, 135);
    menu->addItem(tryAgainItem);

    (starCount == 0 ? tryAgainItem : nextLevelItem)->setFocusFirst(true);
    // With no stars addStar is never queued, so this path neither unlocks a level nor stores a
    // score.
    if (starCount == 0) {
        tryAgainItem->setPosition(840, 135);
        Label* bad = Label::create("bad jump", "hobo-64.fnt");
        bad->setScale(0.8f);
        bad->setPosition(300, 320);
        scoreLayer->addChild(bad, 3);
        verdict_ = "bad jump";
        loseCharacter->setOpacity(255);
        loseTitle->setOpacity(255);
        winCharacter->setOpacity(0);
        winTitle->setOpacity(0);
    } else {
        // The first star comes after 1 s and the others at half-second steps, so a three-star
        // result is complete at about 2 s.
        runAction(Sequence::create({DelayTime::create(1), CallFunc::create([this] { addStar(); })}));
        winCharacter->setOpacity(255);
        winTitle->setOpacity(255);
        loseCharacter->setOpacity(0);
        loseTitle->setOpacity(0);
    }

    MenuItem* list = MenuItemImage::create("img-list.png", "img-list-sel.png", [this](Node*) { home(); });
    list->setPosition(75, 135);
    menu->addItem(list);
}

void CoreLevel::addStar() {
    // Every star queues one more call, the last one included; this test ends the chain.
    if (starsShown >= starCount) return;
    Sprite* star = Sprite::create("img-star1.png");
    star->setPosition(480 + 80 * starsShown, 320);
    star->setScale(10);
    star->setOpacity(0);
    scoreLayer->addChild(star);
    star->runAction(FadeIn::create(0.2f));
    star->runAction(ScaleTo::create(0.2f, 1));
    runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([this] { addStar(); })}));
    starsShown += 1;
    playEffect("star.mp3");
    // Met exactly once, as the count rises by one each time, so the verdict, the unlock and the
    // score each happen once per result.
    if (starsShown == starCount) {
        showVerdict();
        decideUnlock();
        submitScore();
    }
}

void CoreLevel::showVerdict() {
    struct Verdict {
        const char* text;
        Color3B colour;
        bool tinted;
    };
    static const Verdict kVerdicts[] = {
        {"bad jump !", {255, 255, 255}, false}, {"good jump !", {0, 255, 0}, true},
        {"cool jump !", {255, 255, 0}, true},   {"great jump !", {255, 127, 0}, true},
        {"perfect jump !", {255, 0, 0}, true},
    };
    // Three stars pick index 2, "cool jump !". The clamp keeps the index inside the five entries
    // whatever the count is.
    const Verdict& v = kVerdicts[std::clamp(starCount, 1, 5) - 1];
    Label* label = Label::create(v.text, "hobo-64.fnt");
    label->setScale(0.8f);
    label->setPosition(640, 400);
    if (v.tinted) label->setColor(v.colour);
    scoreLayer->addChild(label, 3);
    verdict_ = v.text;
}

void CoreLevel::decideUnlock() {
    int n = theGame_ ? theGame_->levelNumber() : 0;
    Global* global = Global::sharedGlobal();
    // There is no level after 50, so only the retry button is brought in.
    if (n >= 50) {
        tryAgainItem->setPosition(840, 135);
        return;
    }
    // Asked before the star threshold: once the next level is open, a poorer replay still offers
    // it, and the banner is not shown again.
    if (global->userGetUnlockForLevel(n + 1) != 0) {
        nextLevelItem->setPosition(840, 135);
        tryAgainItem->setPosition(690, 135);
        return;
    }
    if (starCount < unlockStars) {
        tryAgainItem->setPosition(840, 135);
        return;
    }
    Sprite* banner = Sprite::create("img-map-block.png");
    banner->setPosition(200, 300);
    scoreLayer->addChild(banner, 7);
    char number[16];
    std::snprintf(number, sizeof number, "%d", n + 1);
    Label* numberLabel = Label::create(number, "hobo-32.fnt");
    numberLabel->setPosition(70, 80);
    banner->addChild(numberLabel);
    Label* unlock = Label::create("Level Unlock", "hobo-32.fnt");
    unlock->setColor({255, 160, 0});
    unlock->setPosition(68, -4);
    banner->addChild(unlock);
    banner->setScale(10);
    banner->runAction(ScaleTo::create(0.5f, 0.9f));
    playEffect("clearwave.mp3");
    // Flushed by Global at once, so the unlock is kept even if the game is closed during the
    // banner's animation. Passing level 7 sets lock8.
    global->userSetUnlockForLevel(n + 1, 1);
    nextLevelItem->setPosition(840, 135);
    tryAgainItem->setPosition(690, 135);
}

void CoreLevel::submitScore() {
    int n = theGame_ ? theGame_->levelNumber() : 0;
    Global* global = Global::sharedGlobal();
    // Global stores whatever it is given, so the best result is protected here: a replay with 2
    // stars leaves a stored 4 alone.
    if (global->userGetStarForLevel(n) < starCount) global->userSetStarForLevel(n, starCount);
}

void CoreLevel::nextLevel() {
    if (theGame_) theGame_->nextLevel();
    playEffect("button.mp3");
}

void CoreLevel::tryAgain() {
    int n = theGame_ ? theGame_->levelNumber() : 1;
    // Builds a whole new scene instead of rewinding this one, whose update has stopped and whose
    // result screen is already filled in.
    Director::instance().replaceSceneWithFade(GameScene::sceneWithLevel(n), 0.5f);
    playEffect("button.mp3");
}

void CoreLevel::home() {
    Director::instance().replaceSceneWithFade(SelectLevelScene::scene(), 0.5f);
    playEffect("button.mp3");
}
