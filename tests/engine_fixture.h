// A fresh engine with one running scene for each test, and a check that the test's nodes and
// actions are all gone (not leaked, not freed twice) when it ends.
#pragma once

#include <gtest/gtest.h>

#include "engine/base/Ref.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"

class EngineTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        hd::Director::instance().reset();
        liveAtStart_ = hd::Ref::liveCount();
        scene_ = hd::Scene::create();
        hd::Director::instance().runWithScene(scene_);
    }
    void TearDown() override {
        hd::Director::instance().reset();
        hd::ReleasePool::instance().drain();
        EXPECT_EQ(hd::Ref::liveCount(), liveAtStart_) << "nodes or actions leaked or were freed twice";
    }
    static void step(int frames = 1, float dt = kFrame) {
        for (int i = 0; i < frames; ++i) hd::Director::instance().step(dt);
    }

    hd::Scene* scene_ = nullptr;
    long liveAtStart_ = 0;
};
