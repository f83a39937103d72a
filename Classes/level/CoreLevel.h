// The base of every level: the world (ground, hero, tap prompt, message panel, hidden result
// screen), the operations level definitions build their course with, the hooks they override,
// and the rules of play: tap, per-frame step, collisions, trap blocks, death, pass and stars.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "level/Hero.h"

namespace hd {
class Label;
class Sprite;
}  // namespace hd

class GameObject;
class GameScene;


class CoreLevel : public hd::Layer {
public:
    // Tags from this number up mark trap blocks, which leap forward once per life.
    static constexpr int kTrapTag = 100;

    ~CoreLevel() override;

    // The construction step: builds the world. A level definition's init runs this first and
    // fails if it fails, then lays out its course.
    bool init() override;

    // ---- hooks a level definition may override (each override calls the base first) ----
    // Right after every death: put the hero back at the start.
    virtual void resetHero();
    // Once a frame while a run is under way, before the hero moves.
    virtual void checkStar() {}
    // 2 s after a death: make the level playable again.
    virtual void free();
    // At the first tap of each run, after the hero has started running.
    virtual void gameStart();
    void keyBackClicked() override { home(); }

    // ---- engine entry points ----
    bool touchBegan(const hd::Touch& t) override;
    void update(float dt) override;

    // ---- operations ----
    void setTheGame(GameScene* game) { theGame_ = game; }
    GameScene* theGame() const { return theGame_; }
    int gameState() const;
    bool checkPassed() const;
    bool checkCollision();
    void die();
    void busy();
    void updateHero(float dt);
    void gameOver();
    void failLevel();
    void showLevelComplete();
    void addStar();
    void submitScore();
    void nextLevel();
    void tryAgain();
    void home();

    // ---- building operations (all add to worldLayer and return the node) ----
    hd::Sprite* addBlock(hd::Size size, hd::Vec2 position, int tag);
    hd::Sprite* addBlock2(hd::Size size, hd::Vec2 position, int tag);
    hd::Sprite* addBlockBack(hd::Vec2 position, int tag);
    hd::Sprite* addHelpStar(hd::Vec2 position, int tag);
    GameObject* addObjectWithShFile(const char* document, const char* sheet, const char* sprite, hd::Vec2 position,
                                    int tag);
    GameObject* addObjectMouse(hd::Vec2 position, int tag);
    void addStarEffectFrom(hd::Vec2 position);
    void addEffectKhoiFromPos(hd::Vec2 position);
    // A tiled sprite cut to size from one of the brick images, not yet added anywhere.
    static hd::Sprite* tiledSprite(const char* file, hd::Size size);
    // A level-made block: tiled from file, placed, added to the level layer itself and
    // appended to blocks, so that it kills on contact.
    hd::Sprite* addLevelBlock(const char* file, hd::Size size, hd::Vec2 position, int z = 2, int tag = -1);
    // A course of still level-made blocks, in the order the hooks count them.
    struct BlockSpec {
        hd::Size size;
        hd::Vec2 at;
    };
    void addLevelBlocks(const char* file, std::initializer_list<BlockSpec> course);
    // A burst of particles from plist at a point of the level layer; it removes itself.
    void addBurst(const char* plist, hd::Vec2 at);
    // The star sweep of checkStar: every visible star the hero touches is hidden with a burst
    // of plist, then onStar(k) runs with the star's number in `stars`.
    template <class OnStar>
    void sweepStars(const char* plist, OnStar&& onStar) {
        for (std::size_t k = 0; k < stars.size(); ++k) {
            hd::Node* star = stars[k].get();
            if (!star->isVisible() || !hero->checkHited(star->boundingBox())) continue;
            star->setVisible(false);
            addBurst(plist, star->getPosition());
            onStar(static_cast<int>(k));
        }
    }

    // ---- state that level definitions read ----
    bool backBlockMoved = false;
    hd::RefPtr<Hero> hero;
    hd::Sprite* passPicture = nullptr;
    hd::Sprite* deathPicture = nullptr;
    hd::Sprite* messagePanel = nullptr;
    float floorY = 106;
    float finishX = 996;
    bool started = false;
    bool isBusy = false;
    std::vector<hd::RefPtr<hd::Node>> objects;
    std::vector<hd::RefPtr<hd::Node>> blocks;
    std::vector<hd::RefPtr<hd::Node>> stars;
    hd::Label* tapPrompt = nullptr;
    hd::Layer* scoreLayer = nullptr;
    hd::Layer* worldLayer = nullptr;
    hd::Sprite* loseCharacter = nullptr;
    hd::Sprite* winCharacter = nullptr;
    hd::Sprite* loseTitle = nullptr;
    hd::Sprite* winTitle = nullptr;
    int starCount = 0;
    int starsShown = 0;
    int lifeCount = 5;
    int unlockStars = 1;
    hd::MenuItem* nextLevelItem = nullptr;
    hd::MenuItem* tryAgainItem = nullptr;
    // What the result screen said, for the simulator: "" until then.
    const char* verdict() const { return verdict_; }
    bool resultShown() const { return resultShown_; }

protected:
    void makeScoreLayer();
    hd::Vec2 heroStart(float lift) const;
    hd::Sprite* addWorldBlock(hd::Sprite* block, hd::Vec2 position, int tag);
    void blinkTapPrompt();
    static void bob(hd::Node* picture);

private:
    void showVerdict();
    void decideUnlock();

    GameScene* theGame_ = nullptr;  // the scene layer that owns this level
    const char* verdict_ = "";
    bool resultShown_ = false;
};
