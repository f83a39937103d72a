// The endless survival run: the hero runs right with a T-rex on his heels, bricks are laid
// ahead of him every 2 s and lizards cross the sky every 5 s. A tap jumps; running into a brick
// cuts his speed to a tenth; the run ends when the T-rex comes within 200 units. The distance
// run is the score.
#pragma once

#include <vector>

#include "engine/scene/Layer.h"
#include "level/Hero.h"

namespace hd {
class Label;
class Menu;
class Sprite;
}  // namespace hd

class GameObject;
class SurviceBackground;

class SurviveScene : public hd::Layer {
public:
    static constexpr int kWaiting = 0;
    static constexpr int kRunning = 1;
    static constexpr int kOver = 3;

    // Brick states, kept in the node tag. Only tags below kThrownTag take part in the frame step.
    static constexpr int kLiveTag = 10;
    static constexpr int kHitTag = 11;
    static constexpr int kThrownTag = 12;

    static constexpr float kRunLineY = 130;
    static constexpr float kCatchDistance = 200;
    static constexpr float kMaxRunSpeed = 500;
    static constexpr float kTrexStartSpeed = 300;
    static constexpr float kTrexStartBehind = 320;
    static constexpr float kHeroScreenX = 360;
    static constexpr float kBrickSpawnAhead = 1000;
    static constexpr float kCleanUpBehind = 480;
    static constexpr float kGroundBrickY = 118;
    static constexpr float kRaisedBarY = 230;
    // A ground brick this close to a live raised bar, on either side, cannot be jumped without
    // meeting the bar.
    static constexpr float kBarClearance = 60;

    static SurviveScene* create() { return hd::createLayer<SurviveScene>(); }
    // A new scene holding a new run.
    static hd::Scene* scene();
    ~SurviveScene() override;
    bool init() override;

    bool touchBegan(const hd::Touch& t) override;
    void update(float dt) override;

    void genBlock();
    void genThanLan();
    hd::Sprite* addBlock(hd::Size size, hd::Vec2 position, int tag);
    void vacham();
    void updateCamera(float dt);
    // 2 s after the message panel was shown: hide it again.
    void free();
    void selectMenu();

    // The catch: stops the chase, shows it, and opens the result panel 3 s later.
    void gameOver();
    void showGameOver();
    void tryAgain();
    void home();

    // ---- what the simulator and the tools read ----
    int state() const { return state_; }
    float distance() const { return distance_; }
    float trexSpeed() const { return trexSpeed_; }
    float startX() const { return startX_; }
    int roarCount() const { return roarCount_; }
    Hero* hero() const { return hero_.get(); }
    GameObject* trex() const { return trex_; }
    hd::Layer* worldLayer() const { return worldLayer_; }
    hd::Layer* overlayLayer() const { return overlayLayer_; }
    SurviceBackground* background() const { return background_; }
    hd::Sprite* messagePanel() const { return messagePanel_; }
    hd::Label* distanceLabel() const { return distanceLabel_; }
    hd::Label* tapLabel() const { return tapLabel_; }
    const std::vector<hd::RefPtr<hd::Sprite>>& blocks() const { return blocks_; }
    // The result panel and its three labels: null until showGameOver.
    hd::Sprite* resultPanel() const { return resultPanel_; }
    hd::Label* scoreLabel() const { return scoreLabel_; }
    hd::Label* lastScoreLabel() const { return lastScoreLabel_; }
    hd::Label* bestScoreLabel() const { return bestScoreLabel_; }

private:
    void showMessagePanel();
    void roar(float dt);
    void tick(float dt);
    void moveBricks();
    void cleanUpBricks();
    void keepMessagesClear(float dt);
    void addCrashMark(float scale, bool stays);
    void addGroundBrick(float width, float x);
    bool nearLiveBar(float minX, float maxX) const;

    // Not owning unless held by a RefPtr: the node tree keeps the others alive.
    hd::Menu* pauseMenu_ = nullptr;
    hd::Sprite* figure_ = nullptr;
    hd::Sprite* messagePanel_ = nullptr;
    int state_ = kWaiting;
    float speedUpDamping_ = 30;
    float trexSpeed_ = kTrexStartSpeed;
    float tickTimer_ = 0;
    int roarCount_ = 0;
    float roarTimer_ = 0;
    float startX_ = 0;
    hd::Layer* overlayLayer_ = nullptr;
    GameObject* trex_ = nullptr;
    hd::RefPtr<Hero> hero_;
    float distance_ = 0;
    hd::Label* distanceLabel_ = nullptr;
    hd::Label* tapLabel_ = nullptr;
    std::vector<hd::RefPtr<hd::Sprite>> blocks_;
    hd::Layer* worldLayer_ = nullptr;
    SurviceBackground* background_ = nullptr;
    hd::Sprite* resultPanel_ = nullptr;
    hd::Label* scoreLabel_ = nullptr;
    hd::Label* lastScoreLabel_ = nullptr;
    hd::Label* bestScoreLabel_ = nullptr;
};
