// A run played live, as a player plays it (through fades, a pause, deaths and their random
// effects), is kept as a replay that a fresh game plays to the very same end.
#include <gtest/gtest.h>

#include <vector>

#include "common/Replay.h"
#include "common/ReplayTaps.h"
#include "common/RunRecorder.h"
#include "engine/scene/Director.h"
#include "sim_fixture.h"

using nlohmann::json;

namespace {

constexpr hd::Vec2 kPauseButton{920, 606};
constexpr hd::Vec2 kTryAgain{480, 320};  // the middle of the pause menu's three buttons

// The simulator driven as a host drives the game, with the recorder told of every step and touch.
class RecordedPlay : public SimTest {
protected:
    std::vector<Replay> kept;
    std::unique_ptr<RunRecorder> recorder;

    void SetUp() override {
        newGame(SimOptions{.seed = 5});
        recorder = std::make_unique<RunRecorder>([this](const Replay& r) { kept.push_back(r); });
    }
    void TearDown() override { recorder.reset(); sim.reset(); }

    void play(int frames) {
        for (int i = 0; i < frames; ++i) {
            recorder->beforeStep();
            sim->frames(1);
            recorder->afterStep();
        }
    }
    void tap(hd::Vec2 p) {
        sim->press(p);
        recorder->touchBegan();
        sim->release(p);
    }
    void jump() { tap(GameApplication::kJumpTapPoint); }
    // Jumps every `every` frames until a run is kept or the limit passes.
    void jumpUntilKept(std::size_t count, int every, int limit) {
        for (int f = 0; kept.size() < count && f < limit; f += every) {
            jump();
            for (int i = 0; i < every && kept.size() < count; ++i) play(1);
        }
    }

    // The replay on a fresh game, in place of the live one (one game at a time).
    json replayed(const Replay& r) {
        const Replay copy = r;
        recorder.reset();
        newGame(SimOptions{.seed = copy.seed});
        return playReplay(*sim, copy);
    }
};

TEST_F(RecordedPlay, ALevelPassedFromItsFirstFrameKeepsTheTapsOfItsReplay) {
    std::string error;
    auto stored = Replay::load(std::string(HOPDASH_SOURCE_DIR) + "/tests/replays/level01.replay", error);
    ASSERT_TRUE(stored) << error;
    sim->startLevel(1);
    playReplayFrames(*stored, 0, stored->frames + 600, [&] { jump(); }, [&](int) {
        play(1);
        return kept.empty();
    });
    ASSERT_EQ(kept.size(), 1u);
    const json live = st();
    EXPECT_EQ(kept[0].taps, stored->taps);
    EXPECT_EQ(kept[0].end, Replay::End::Passed);
    EXPECT_EQ(kept[0].stars, live["level"]["starCount"]);
    EXPECT_EQ(live["level"]["starsShown"], live["level"]["starCount"]) << "kept once the result has shown its stars";
    EXPECT_EQ(live["level"]["verdict"], "perfect jump !");
    EXPECT_EQ(kept[0].rules, Replay::kRulesVersion);
    const json again = replayed(kept[0]);
    EXPECT_EQ(again["level"], live["level"]);
    EXPECT_EQ(again["hero"], live["hero"]);
}

TEST_F(RecordedPlay, ALevelAfterAFadeAPauseAndDeathsReplaysToTheSameEnd) {
    sim->startLevel(2);
    play(5);
    jump();
    play(25);
    tap(kPauseButton);
    play(10);
    tap(kTryAgain);  // the first attempt is left; a new level 2 fades in
    play(45);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].end, Replay::End::Left);
    EXPECT_EQ(kept[0].taps.size(), 1u) << "the pause button's tap is no jump";
    EXPECT_EQ(kept[0].frames, 30) << "the frames under the pause menu are not the level's";

    jump();
    play(40);
    tap(kPauseButton);
    play(90);
    sim->back();  // resume
    jumpUntilKept(2, 23, 60 * 120);
    ASSERT_EQ(kept.size(), 2u) << "the attempt should end within two minutes";
    const json live = st();
    const Replay& run = kept[1];
    EXPECT_TRUE(run.end == Replay::End::Passed || run.end == Replay::End::Lost);
    const json again = replayed(run);
    EXPECT_EQ(again["level"], live["level"]);
    EXPECT_EQ(again["hero"], live["hero"]);
}

TEST_F(RecordedPlay, ASurvivalRunWithAPauseReplaysToTheSameDistance) {
    sim->startSurvival();
    play(20);
    jump();  // starts the run
    play(200);
    tap(kPauseButton);
    play(30);
    sim->back();
    jumpUntilKept(1, 61, 60 * 300);
    ASSERT_EQ(kept.size(), 1u) << "the T-rex should catch a hero who jumps blindly";
    const json live = st();
    EXPECT_EQ(kept[0].end, Replay::End::Caught);
    EXPECT_EQ(kept[0].distance, static_cast<int>(live["survival"]["distance"].get<double>()));
    const json again = replayed(kept[0]);
    EXPECT_EQ(again["survival"], live["survival"]);
    EXPECT_EQ(again["hero"], live["hero"]);
}

TEST_F(RecordedPlay, ARunNeverTappedInIsNotKeptAndClosingKeepsTheOneUnderWay) {
    sim->startLevel(3);
    play(100);
    tap(kPauseButton);  // the HUD is not on screen before the first tap: this starts the level
    play(5);
    sim->startSurvival();
    play(100);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].level, 3);
    EXPECT_EQ(kept[0].end, Replay::End::Left);
    sim->startLevel(4);
    play(50);
    EXPECT_EQ(kept.size(), 1u) << "a survival run never tapped in is not kept";
    jump();
    play(50);
    recorder->finish();
    ASSERT_EQ(kept.size(), 2u);
    play(30);
    jump();
    play(30);
    recorder->finish();
    EXPECT_EQ(kept.size(), 2u) << "the scene went on after closing (a page back from the cache) and was kept again";
    EXPECT_EQ(kept[1].level, 4);
    EXPECT_EQ(kept[1].frames, 100) << "counted from the first frame of its scene";
    EXPECT_EQ(kept[1].end, Replay::End::Left);
}

}  // namespace
