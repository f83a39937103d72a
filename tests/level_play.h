// Level play through the simulator: start a level or a course laid out by the test, tap at the
// frames a replay would, die and come back, and read the level's state.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Director.h"
#include "level/CoreLevel.h"
#include "level/GameScene.h"
#include "sim_fixture.h"

// A course made for one test: the base level plus whatever the test lays out on it.
class FixtureCourse : public CoreLevel {};

class LevelPlayTest : public SimTest {
protected:
    static std::string replayPath(int level) {
        char name[64];
        std::snprintf(name, sizeof name, "/tests/replays/level%02d.replay", level);
        return std::string(HOPDASH_SOURCE_DIR) + name;
    }

    // The level scene on screen, and its level; null while another scene (a menu) runs.
    static GameScene* game() {
        hd::Scene* s = hd::Director::instance().runningScene();
        if (!s) return nullptr;
        for (hd::Node* c : s->getChildren())
            if (auto* g = dynamic_cast<GameScene*>(c)) return g;
        return nullptr;
    }
    static CoreLevel* playing() {
        GameScene* g = game();
        return g ? g->level() : nullptr;
    }

    nlohmann::json level() { return st()["level"]; }
    int lives() { return level()["lives"].get<int>(); }
    bool busy() { return level()["busy"].get<bool>(); }
    float heroX() { return st()["hero"]["x"].get<float>(); }

    // Starts level number and counts frames from its start; null if it is not a Stage.
    template <class Stage = CoreLevel>
    Stage* start(int number) {
        sim->startLevel(number);
        frame = 0;
        return dynamic_cast<Stage*>(playing());
    }
    // Starts a bare course with what build lays out on it, under the given level number.
    FixtureCourse* startCourse(const std::function<void(FixtureCourse&)>& build, int number = 1) {
        auto* course = new FixtureCourse();
        if (!course->init()) {
            course->release();
            return nullptr;
        }
        build(*course);
        course->autorelease();
        hd::Director::instance().replaceScene(GameScene::sceneWithCourse(number, course));
        hd::Director::instance().applyPendingSceneChange();
        frame = 0;
        return course;
    }

    // Taps at these frames counted from the level's start, as a replay does (a tap comes before
    // the step of its frame).
    void tapAt(const std::vector<int>& frames) {
        for (int at : frames) {
            step(at - frame);
            sim->jump();
        }
    }

    // Waits for the death that is coming, then for the level to take taps again (or to end).
    void awaitDeathAndRevival(int livesBefore) {
        ASSERT_TRUE(until([&] { return lives() < livesBefore; })) << "the hero never died";
        ASSERT_TRUE(until([&] { return !busy() || level()["state"] == GameScene::kEnded; }))
            << "the level never came back";
    }
    // First tap of a run, then no jump: the hero runs into the first thing in his way.
    void dieOnce() {
        int before = lives();
        sim->jump();
        awaitDeathAndRevival(before);
    }
    // Waits out the death pause, then taps the start of a new run.
    void startNextRun() {
        ASSERT_TRUE(until([&] { return !busy(); })) << "the level never came back";
        frame = 0;
        sim->jump();
    }
};
