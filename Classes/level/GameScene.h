// The layer that holds one level while it is played: background, the level, its HUD. It counts
// the lives, owns the level's outer state (ready, playing, ended), declares game over and moves
// on to the next level.
#pragma once

#include "engine/scene/Layer.h"

class CoreLevel;
class UserInterFaceLayerNew;

class GameScene : public hd::Layer {
public:
    static constexpr int kPlaying = 1;
    static constexpr int kEnded = 3;
    static constexpr int kReady = 4;

    // A new scene holding a new level scene for n (1 to 50; any other n plays level 50's course).
    static hd::Scene* sceneWithLevel(int n);
    // The same with a level object built by the caller (a course made for a test or a tool).
    static hd::Scene* sceneWithCourse(int n, CoreLevel* level);
    bool initWithLevel(int n, CoreLevel* level);

    void start();
    void die();
    void gameOver();
    void passLevel();
    void nextLevel();

    CoreLevel* level() const { return level_; }
    UserInterFaceLayerNew* hud() const { return hud_; }
    int levelNumber() const { return levelNumber_; }
    int lives() const { return lives_; }
    int state() const { return state_; }

private:
    CoreLevel* level_ = nullptr;             // held by the node tree
    UserInterFaceLayerNew* hud_ = nullptr;   // held by the node tree
    int levelNumber_ = 0;
    int lives_ = 0;
    int state_ = kReady;
};
