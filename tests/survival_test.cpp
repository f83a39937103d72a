// The survival run through the simulator: taps in; speeds, bricks, the catch, what is heard, the
// result panel and the stored scores out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/SettingsStore.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "level/GameObject.h"
#include "level/Hero.h"
#include "sim_fixture.h"
#include "survival/SurviceBackground.h"
#include "survival/SurviveScene.h"
#include "common/Replay.h"

using namespace hd;
using nlohmann::json;

namespace {

// Tests look at the run in two ways: run() gives a JSON snapshot of its state, and scene() gives
// the live scene for nodes, tags and panels. SetUp has already started a waiting run when a test
// body begins.
class Survival : public SimTest {
protected:
    void SetUp() override { fresh(); }

    // A new game on a new store, on a new run.
    void fresh(uint64_t seed = 1) {
        // The seed fixes the random choices, so equal seeds with equal taps give equal runs.
        // Sounds are cleared last, so those of the start-up do not enter a test's counts.
        SimOptions o;
        o.seed = seed;
        newGame(o);
        sim->startSurvival();
        clearHeard();
    }
    // Takes a new snapshot on each call. A json kept from before does not follow the run, which is
    // what the before-and-after comparisons rely on.
    json run() { return st()["survival"]; }
    SurviveScene* scene() { return sim->survival(); }
    // Marks every brick as thrown aside, so none can hit: a run at full pace with no jumps.
    void disarmBricks() {
        // Changes the tag only: the bricks stay in the list and keep their places, so layout
        // checks still work on them.
        for (const auto& b : scene()->blocks()) b->setTag(SurviveScene::kThrownTag);
    }
    // Disarms before each single frame, because new bricks arrive live. One added during a frame
    // is 1000 ahead of the hero, far more than he covers before the next disarming.
    void framesDisarmed(int n) {
        for (int i = 0; i < n; ++i) {
            disarmBricks();
            sim->frames(1);
        }
    }
    // Starts the run and lets the hero run into every brick until the T-rex catches him.
    void startAndGetCaught() {
        sim->jump();
        // Allows 120 s of play at 60 frames a second. The hero never jumps here, so the hits slow
        // him until the T-rex closes in.
        ASSERT_TRUE(until([&] { return run()["state"] == SurviveScene::kOver; }, 60 * 120)) << "never caught";
    }
    void tapImage(const std::string& image) {
        std::vector<json> found = findAll(
            sim->tree(), [&](const json& n) { return n.value("image", "") == image && n["visible"].get<bool>(); },
            /*wholeButtons=*/false);
        ASSERT_FALSE(found.empty()) << "no " << image << " on screen";
        // When several visible nodes show the image, the last one found is tapped.
        sim->tap(boxCentre(found.back()));
    }
    std::string sceneName() { return st()["scene"].get<std::string>(); }
};

// ---- the start ----

TEST_F(Survival, BeforeTheFirstTapNoBricksComeAndNoDistanceCounts) {
    float x0 = run()["heroX"];
    int lizardsSeen = 0;
    for (int second = 0; second < 30; ++second) {
        sim->frames(60);
        // Counts GameObjects in the world layer other than the T-rex. It samples once a second, so
        // one lizard may be counted several times; the total only has to end above zero.
        for (Node* n : scene()->worldLayer()->getChildren())
            lizardsSeen += dynamic_cast<GameObject*>(n) && n != scene()->trex();
        json r = run();
        ASSERT_EQ(r["state"], SurviveScene::kWaiting);
        ASSERT_EQ(r["bricks"], 0) << "after " << second + 1 << " s";
        ASSERT_EQ(r["label"], "DISTANCE: 0m");
        ASSERT_EQ(r["distance"], 0.0);
    }
    EXPECT_GT(lizardsSeen, 0) << "lizards fly while the run waits";
    // 30 s at 300 units per second is 9000 units. The tolerance of 1 covers the rounding of 1800
    // small float steps.
    json r = run();
    // Hero and T-rex already run at 300, 320 apart.
    EXPECT_NEAR(r["heroX"].get<float>() - x0, 300 * 30, 1);
    EXPECT_NEAR(r["heroX"].get<float>() - r["trexX"].get<float>(), 320, 0.01);
}

TEST_F(Survival, TheFirstTapStartsTheRunAndOnlyTheSecondJumps) {
    sim->frames(30);
    float startX = run()["heroX"];
    sim->jump();
    json s = st();
    EXPECT_EQ(s["survival"]["state"], SurviveScene::kRunning);
    EXPECT_EQ(s["hero"]["jumpState"], 0) << "the first tap must not jump";
    // The run is measured from where the hero stands at the tap, so the ground he covered while
    // waiting does not count as distance.
    EXPECT_EQ(scene()->startX(), startX);
    EXPECT_FALSE(scene()->tapLabel()->isVisible());
    EXPECT_TRUE(scene()->messagePanel()->isVisible());
    EXPECT_EQ(timesHeard("comeon.mp3"), 1);
    EXPECT_EQ(timesHeard("jump.mp3"), 0);

    sim->frames(1);
    sim->jump();
    EXPECT_EQ(st()["hero"]["jumpState"], 1);
    EXPECT_EQ(timesHeard("jump.mp3"), 1);
    // Ten taps over 20 frames, a third of a second, all while the first jump is still going. Each
    // must be ignored, and so must its sound.
    for (int i = 0; i < 10; ++i) {  // in the air: no second jump, no sound
        sim->frames(2);
        sim->jump();
    }
    EXPECT_EQ(timesHeard("jump.mp3"), 1);
    ASSERT_TRUE(until([&] { return st()["hero"]["jumpState"] == 0; }, 60));
    sim->jump();
    EXPECT_EQ(timesHeard("jump.mp3"), 2) << "on the ground again, a tap jumps";
    // The message panel goes after 2 s.
    sim->frames(2 * 60 + 1);
    EXPECT_FALSE(scene()->messagePanel()->isVisible());
}

TEST_F(Survival, TheDistanceIsTheWholeMetresRunSinceTheFirstTap) {
    // Lets the hero run about 85 units first, so a distance wrongly counted from the start of the
    // scene would not agree.
    sim->frames(17);
    sim->jump();
    float startX = scene()->startX();
    for (int i = 0; i < 20 * 60; ++i) {
        disarmBricks();
        sim->frames(1);
        json r = run();
        float d = r["distance"];
        // The label cuts off the fraction and does not round: 12.9 shows as "12m".
        ASSERT_EQ(r["label"], "DISTANCE: " + std::to_string(static_cast<int>(d)) + "m");
        // Refreshed every tick: never more than 0.1 s of running behind the hero.
        float ahead = (r["heroX"].get<float>() - startX) / 100 - d;
        // 100 world units make one metre. The hero may be ahead of the stored distance but not
        // behind it, apart from float rounding.
        ASSERT_GE(ahead, -1e-3);
        // At the top speed of 500, a tenth of a second is 50 units or 0.5 m. The factor 1.2 raises
        // the limit to 0.6 m for ticks that fall a frame late.
        ASSERT_LE(ahead, 0.1f * 500 / 100 * 1.2f);
    }
}

// ---- speed and hits ----

TEST_F(Survival, WithNoHitsTheSpeedGrowsByTwoEveryTenthOfASecondUpToFiveHundred) {
    sim->jump();
    std::vector<int> tickFrames;
    float speed = run()["runSpeed"];
    ASSERT_EQ(speed, 300);
    // The climb from 300 to 500 takes 100 ticks, about 10 s. The remaining 4 s show that the speed
    // then holds, as any further change would have to be another +2 and would spoil the final
    // value or the tick count.
    for (int f = 0; f < 14 * 60; ++f) {
        framesDisarmed(1);
        float now = run()["runSpeed"];
        if (now != speed) {
            ASSERT_FLOAT_EQ(now - speed, 2) << "frame " << f;
            tickFrames.push_back(f);
        }
        speed = now;
    }
    EXPECT_EQ(speed, 500);
    ASSERT_EQ(tickFrames.size(), 100u) << "300 to 500 in steps of 2";
    // One tick per 0.1 s: 100 of them in about 10 s.
    for (std::size_t i = 1; i < tickFrames.size(); ++i) {
        // A tenth of a second is 6 frames at 60 per second. Rounding in the summed frame times can
        // push a tick to the seventh.
        int gap = tickFrames[i] - tickFrames[i - 1];
        ASSERT_TRUE(gap == 6 || gap == 7) << "tick gap " << gap;
    }
    // The T-rex takes on the hero's pace once he is 480 ahead, and keeps it.
    json r = run();
    EXPECT_EQ(r["trexSpeed"], 500);
    EXPECT_GT(r["heroX"].get<float>() - r["trexX"].get<float>(), 480);
}

TEST_F(Survival, AHitCutsTheSpeedToATenthResetsTheTrexAndThatBrickNeverHitsAgain) {
    sim->jump();
    // The climb takes about 10 s, so 12 s leave time for the T-rex to take on the full pace too.
    // The bricks met on the way are disarmed, and the next live one gives the hit.
    framesDisarmed(12 * 60);  // full speed, the T-rex at the hero's pace
    ASSERT_EQ(run()["runSpeed"], 500);
    ASSERT_EQ(run()["trexSpeed"], 500);
    clearHeard();
    ASSERT_TRUE(until([&] { return run()["runSpeed"].get<float>() < 500; }, 10 * 60)) << "no brick was hit";
    json r = run();
    EXPECT_FLOAT_EQ(r["runSpeed"].get<float>(), 50);
    EXPECT_EQ(r["trexSpeed"], 300);
    EXPECT_EQ(timesHeard("stand.mp3"), 1);
    EXPECT_TRUE(scene()->messagePanel()->isVisible());
    // Exactly one brick may carry the hit tag, which ties the drop in speed to a single hit.
    int hitTags = 0;
    for (const json& b : r["brickList"]) hitTags += b["tag"] == SurviveScene::kHitTag;
    EXPECT_EQ(hitTags, 1);

    // The hero runs on through the brick he hit; it slows him no more. The hit took the
    // damping away: the ticks add nearly 32 at first, 2 less each tick, back to 2 within 1.5 s.
    float speed = r["runSpeed"];
    std::vector<float> gains;
    // 100 frames hold at least 14 ticks even at 7 frames each, which is where the minimum number
    // of gains below comes from.
    for (int f = 0; f < 100; ++f) {
        sim->frames(1);
        float now = run()["runSpeed"];
        ASSERT_GE(now, speed) << "hit again " << f << " frames later";
        // The speed changes on ticks and not on each frame, so only rises are recorded: one entry
        // per tick.
        if (now > speed) gains.push_back(now - speed);
        speed = now;
    }
    ASSERT_GE(gains.size(), 14u);
    EXPECT_GE(gains.front(), 29.5f);
    EXPECT_LE(gains.front(), 32);
    for (std::size_t i = 1; i < gains.size(); ++i) {
        EXPECT_LE(gains[i], gains[i - 1]);
        // While the gain is above 2, each tick must add about 2 less than the one before, with 0.1
        // left for rounding. Once it is down to 2 it stays there, so equal neighbours are allowed.
        EXPECT_GE(gains[i - 1] - gains[i], gains[i] > 2 ? 1.9f : 0) << "tick " << i;
    }
    EXPECT_FLOAT_EQ(gains.back(), 2);
}

TEST_F(Survival, BricksAreFlungAsideByTheTrexAndRemovedBehindTheHero) {
    sim->jump();
    clearHeard();
    bool sawThrown = false, sawHitThenThrown = false;
    // The tags of the frame before, by brick address. The addresses are compared but never
    // followed, since a brick may have left the list meanwhile.
    std::vector<std::pair<const Sprite*, int>> lastTags;
    for (int f = 0; f < 40 * 60 && run()["state"] == SurviveScene::kRunning; ++f) {
        sim->frames(1);
        SurviveScene* s = scene();
        float heroX = s->hero()->position().x;
        float trexX = s->trex()->getPositionX();
        std::vector<std::pair<const Sprite*, int>> tags;
        for (const auto& b : s->blocks()) {
            // Bricks too far behind the hero must be dropped from the list, or it would grow for
            // as long as the run lasts.
            ASSERT_GE(b->getPositionX(), heroX - SurviveScene::kCleanUpBehind) << "left in the list too long";
            int tag = b->getTag();
            tags.emplace_back(b.get(), tag);
            // Past the T-rex's reach a brick is thrown, whatever it did before.
            bool inReach = b->getPositionX() < trexX + 50 || (b->getPositionY() > 120 && b->getPositionX() < trexX + 180);
            // The reach depends on height. With the T-rex at 1000, a ground brick at y 118 is in
            // reach below x 1050, and a raised bar at y 230 already below 1180.
            if (inReach) {
                ASSERT_EQ(tag, SurviveScene::kThrownTag);
            }
            for (auto& [old, oldTag] : lastTags) {
                if (old != b.get()) continue;
                if (tag == SurviveScene::kThrownTag && oldTag != SurviveScene::kThrownTag) {
                    sawThrown = true;
                    // Checks that the hit tag does not shield a brick: it can still go from hit to
                    // thrown.
                    sawHitThenThrown |= oldTag == SurviveScene::kHitTag;
                    ASSERT_TRUE(inReach);
                    ASSERT_EQ(b->numberOfRunningActions(), 1) << "thrown: a jump back";
                }
                // Thrown is final. A brick that went back to live or hit could slow the hero
                // again.
                ASSERT_FALSE(oldTag == SurviveScene::kThrownTag && tag != SurviveScene::kThrownTag);
            }
        }
        lastTags = tags;
    }
    EXPECT_TRUE(sawThrown);
    EXPECT_TRUE(sawHitThenThrown) << "a brick the hero hit can still be flung";
    EXPECT_GT(timesHeard("stand.mp3"), 0);
}

TEST_F(Survival, BricksComeInTheirFourPatterns) {
    // Every 2 s, two times in three: a brick 1000 ahead, then nothing, a second brick, a double
    // brick, or a raised bar 128, 160 or 192 wide at +200 + k, k even from 0 to 8.
    sim->jump();
    RefPtr<Sprite> newest;  // held, so that its address cannot come back as a new brick's
    int groups = 0, bars = 0;
    std::vector<int> offsets;
    std::vector<std::string> kinds;
    const int seconds = 5 * 60;
    for (int f = 0; f < seconds * 60; ++f) {
        framesDisarmed(1);
        const auto& blocks = scene()->blocks();
        // New bricks are appended; the list drops its oldest first.
        auto from = std::find_if(blocks.begin(), blocks.end(), [&](const RefPtr<Sprite>& b) { return b == newest; });
        // If the newest known brick is not found, everything in the list is new. The list drops
        // its oldest first, so when that brick has gone, all the older ones went before it. On the
        // first pass newest is null and nothing matches.
        from = from == blocks.end() ? blocks.begin() : from + 1;
        std::vector<Sprite*> fresh;
        for (auto it = from; it != blocks.end(); ++it) fresh.push_back(it->get());
        if (fresh.empty()) continue;
        newest = fresh.back();
        ++groups;
        ASSERT_LE(fresh.size(), 2u);
        const Sprite* first = fresh[0];
        ASSERT_EQ(first->getContentSize().width, 32);
        ASSERT_EQ(first->getPositionY(), 118);
        // The hero moves in the same frame, up to 500 / 60 or about 8.3 units, hence a tolerance
        // of 10.
        ASSERT_NEAR(first->getPositionX() - scene()->hero()->position().x, 1000, 10);
        if (fresh.size() == 1) {
            kinds.push_back("single");
            continue;
        }
        const Sprite* second = fresh[1];
        float dx = second->getPositionX() - first->getPositionX();
        float w = second->getContentSize().width;
        if (second->getPositionY() == 118) {
            // World x runs into the thousands: float sums there are good to a few thousandths.
            ASSERT_TRUE((w == 32 && std::fabs(dx - 220) < 0.01f) || (w == 64 && std::fabs(dx - 200) < 0.01f))
                << w << " wide at +" << dx;
            kinds.push_back(w == 32 ? "two" : "double");
            continue;
        }
        ASSERT_EQ(second->getPositionY(), 230);
        ASSERT_TRUE(w == 128 || w == 160 || w == 192) << w;
        // Recovers the whole number k from a float distance: a bar 206 past the first brick gives
        // k = 6. The next check makes sure the rounding hid nothing larger than 0.01.
        int k = static_cast<int>(std::lround(dx - 200));
        ASSERT_NEAR(dx - 200, static_cast<float>(k), 0.01f);
        ASSERT_TRUE(k >= 0 && k <= 8 && k % 2 == 0) << "k " << k;
        offsets.push_back(k);
        ++bars;
        kinds.push_back("bar");
    }
    // One chance every 2 s gives 150 in 300 s, and two in three of them bring about 100 groups.
    // The limits of 75 and 125 leave room for luck but catch a wrong rate.
    const int calls = seconds / 2;
    EXPECT_GT(groups, calls / 2);
    EXPECT_LT(groups, calls * 5 / 6);
    for (const char* kind : {"single", "two", "double", "bar"})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << "no " << kind;
    EXPECT_GT(bars, groups / 4);
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    // k can be 0, 2, 4, 6 or 8. Three different values are enough to show that it varies.
    EXPECT_GE(offsets.size(), 3u) << "k takes several values";
}

// A slowed hero can still be under the last group's raised bar when the next group comes; a ground
// brick under or just past that bar could not be cleared by any jump. These runs are the
// autoplayer's taps cut short, which once left such a brick at the end of a bar.
TEST(SurvivalLayout, NoGroundBrickStandsNearALiveRaisedBar) {
    for (const char* name : {"seed09", "seed15", "seed17"}) {
        SCOPED_TRACE(name);
        std::string error;
        auto replay = Replay::load(std::string(HOPDASH_SOURCE_DIR) + "/tests/survival-cuts/" + name + ".replay", error);
        ASSERT_TRUE(replay) << error;
        SimOptions o;
        // The taps only meet the same bricks if the random choices are those of the recording, so
        // the seed comes from the replay.
        o.seed = replay->seed;
        Simulator sim(o);
        sim.startReplay(*replay);
        std::size_t next = 0;
        int slowFrames = 0;
        for (int f = 0; f < replay->frames; ++f) {
            // Taps are listed in frame order and given before their frame is run. The loop allows
            // for more than one tap on the same frame.
            while (next < replay->taps.size() && replay->taps[next] == f) {
                sim.jump();
                ++next;
            }
            sim.frames(1);
            SurviveScene* run = sim.survival();
            // An undisturbed run never goes below 300, so a speed under 200 means a hit has slowed
            // the hero, which is the situation this test is about.
            slowFrames += run->hero()->runSpeed < 200;
            for (const auto& bar : run->blocks()) {
                // Only live pieces count, since those already hit or thrown no longer stand in the
                // hero's way.
                if (bar->getTag() != SurviveScene::kLiveTag || bar->getPositionY() != SurviveScene::kRaisedBarY) continue;
                const Rect b = bar->boundingBox();
                for (const auto& brick : run->blocks()) {
                    if (brick->getTag() != SurviveScene::kLiveTag || brick->getPositionY() != SurviveScene::kGroundBrickY)
                        continue;
                    const Rect g = brick->boundingBox();
                    // The gap is positive when the two stand apart and negative when they overlap.
                    // For a bar from 1000 to 1160, a brick from 1200 to 1232 gives max(40, -232) =
                    // 40, and one from 1100 to 1132 gives max(-60, -132) = -60.
                    float gap = std::max(g.minX() - b.maxX(), b.minX() - g.maxX());
                    ASSERT_GE(gap, SurviveScene::kBarClearance)
                        << "frame " << f << ": brick at " << g.midX() << ", bar at " << b.midX();
                }
            }
        }
        EXPECT_GT(slowFrames, 0) << "the run never slowed: it tests nothing";
    }
}

// ---- scenery ----

TEST_F(Survival, TheBackgroundBandsScrollAtTheirRatesAndStay960ApartAfterWrapping) {
    SurviceBackground* bg = scene()->background();
    struct Band {
        Sprite* a;
        Sprite* b;
        float perFrame;  // at the hero's 300 units per second
        int wraps = 0;
    };
    // The ground moves 300 / 60 = 5 units a frame with the hero. The middle band moves about 4.17
    // and the sky about 0.33, so they seem farther away.
    Band bands[] = {{bg->skyA, bg->skyB, 5.f / 15}, {bg->middleA, bg->middleB, 5 / 1.2f}, {bg->groundA, bg->groundB, 5}};
    sim->frames(1);
    // In 150 s even the sky travels 3000 units, more than the 1920 its two copies span, so each
    // band wraps at least once.
    for (int f = 0; f < 150 * 60; ++f) {
        float before[3][2];
        for (int i = 0; i < 3; ++i) before[i][0] = bands[i].a->getPositionX(), before[i][1] = bands[i].b->getPositionX();
        sim->frames(1);
        for (int i = 0; i < 3; ++i) {
            Band& band = bands[i];
            float ax = band.a->getPositionX(), bx = band.b->getPositionX();
            ASSERT_NEAR(std::fabs(ax - bx), 960, 0.05) << "band " << i << " frame " << f;
            // A copy wraps on the first update that finds it at -482 or beyond, so it may
            // overshoot by at most one frame's travel: about -487 for the ground.
            ASSERT_GT(std::min(ax, bx), -482 - band.perFrame - 0.1) << "a copy was left off the screen";
            for (int k = 0; k < 2; ++k) {
                float x = k ? bx : ax;
                float moved = before[i][k] - x;
                // A wrap puts a copy 1920 to the right, so moved comes out near -1915. Ordinary
                // scrolling gives a small positive number, and -1000 lies well between the two.
                if (moved < -1000) ++band.wraps;
                else ASSERT_NEAR(moved, band.perFrame, 0.01);
            }
        }
    }
    for (const Band& band : bands) EXPECT_GT(band.wraps, 0);
}

TEST(SurvivalBackground, ACopyWrapsWhenItReachesMinus482AndNotBefore) {
    Simulator sim;  // an engine to build the layer in
    RefPtr<SurviceBackground> bg = SurviceBackground::create();
    // Ground A starts at 480, so moving it by -961.5 leaves it half a unit short of the limit. The
    // wrap is decided in update(), which therefore has to follow each updatePos().
    bg->updatePos(-(480 + 481.5f));  // ground A at -481.5, still on its way
    bg->update(0);
    EXPECT_FLOAT_EQ(bg->groundA->getPositionX(), -481.5f);
    bg->updatePos(-1.5f);  // exactly -483 now
    bg->update(0);
    // The wrap adds 1920 to where the copy is and does not set a fixed place. The one unit of
    // overshoot is kept: A lands at 1437 while B is at 477, still 960 apart.
    EXPECT_FLOAT_EQ(bg->groundA->getPositionX(), -483 + 1920);
    EXPECT_FLOAT_EQ(bg->groundA->getPositionX() - bg->groundB->getPositionX(), 960);
    // And exactly -482 wraps too.
    RefPtr<SurviceBackground> edge = SurviceBackground::create();
    edge->updatePos(-962);
    edge->update(0);
    EXPECT_FLOAT_EQ(edge->groundA->getPositionX(), -482 + 1920);
}

// ---- the catch ----

TEST_F(Survival, TheCatchComesOnTheFirstFrameTheTrexIsWithin200) {
    sim->jump();
    float lastGap = 1e9;
    for (int f = 0; f < 120 * 60; ++f) {
        json before = run();
        // Measured before the frame runs, because the catch goes by the positions the previous
        // frame left. lastGap holds the same measure one frame earlier, so the two together pin
        // down the exact frame.
        float gap = before["heroX"].get<float>() - before["trexX"].get<float>();
        bool jumping = st()["hero"]["jumpState"] == 1;
        sim->frames(1);
        json r = run();
        if (r["state"] == SurviveScene::kOver) {
            EXPECT_LT(gap, 200) << "caught with the T-rex still " << gap << " behind";
            EXPECT_GE(lastGap, 200) << "the catch came a frame late";
            // The check that he stands still is made only for a hero caught on the ground. One
            // caught in mid-jump is left out of it.
            if (!jumping) {
                EXPECT_EQ(r["heroX"], before["heroX"]) << "the caught hero must not move on";
            }
            EXPECT_EQ(r["runSpeed"], 0);
            EXPECT_EQ(r["trexSpeed"], 0);
            EXPECT_EQ(r["bricks"], 0) << "every brick is taken off the world";
            // The screen is 640 high, so a layer moved up by more than that is out of view.
            EXPECT_GT(scene()->overlayLayer()->getPositionY(), 640) << "pause button and distance off the screen";
            return;
        }
        lastGap = gap;
    }
    FAIL() << "never caught";
}

TEST_F(Survival, AfterTheCatchTheTrexIsSilentButForOneTrex3AndTapsDoNothing) {
    startAndGetCaught();
    int atCatch = timesHeard("trex3.mp3");
    EXPECT_GE(atCatch, 1);
    // Marks how many sounds had been heard by the catch, its trex3 included. What comes after this
    // point is looked at separately.
    std::size_t fromCatch = heard.size();
    json caught = run();
    // 20 rounds of 30 frames are 10 s, well past the 3 s after which the result panel appears, so
    // the taps fall both before and after it.
    for (int i = 0; i < 20; ++i) {
        sim->jump();
        sim->frames(30);
    }
    st();
    std::vector<std::string> after(heard.begin() + static_cast<long>(fromCatch), heard.end());
    for (const std::string& e : after) EXPECT_EQ(e.rfind("trex", 0), std::string::npos) << "heard " << e;
    json r = run();
    EXPECT_EQ(r["state"], SurviveScene::kOver);
    EXPECT_EQ(r["distance"], caught["distance"]);
    EXPECT_EQ(r["heroX"], caught["heroX"]) << "the scenery and the hero stand still";
    EXPECT_EQ(st()["hero"]["jumpState"], 0);
    EXPECT_TRUE(r["resultShown"].get<bool>());
}

TEST_F(Survival, TheResultShowsTheDistanceOfTheLastTick) {
    sim->jump();
    std::string labelAtCatch;
    // The condition also collects data: it keeps the label from each frame until the run is over,
    // so labelAtCatch ends as the last text the player saw.
    ASSERT_TRUE(until([&] {
        json r = run();
        if (r["state"] == SurviveScene::kOver) return true;
        labelAtCatch = r["label"];
        return false;
    }, 120 * 60));
    float d = run()["distance"];
    // Stops at 179 frames, one short of 3 s. The 2 frames below cross the mark, so the panel may
    // come neither early nor late.
    sim->frames(3 * 60 - 1);
    EXPECT_FALSE(run()["resultShown"].get<bool>()) << "the panel comes 3 s after the catch";
    sim->frames(2);
    json r = run();
    ASSERT_TRUE(r["resultShown"].get<bool>());
    // Cuts off "DISTANCE: " and keeps, for example, "57m", so the panel is compared with what was
    // on screen and not with a number rounded anew.
    std::string metres = labelAtCatch.substr(std::string("DISTANCE: ").size());
    EXPECT_EQ(r["score"], "SCORE: " + metres);
    EXPECT_EQ(SettingsStore::instance().getFloatForKey("last-score", -1), d);
}

// ---- scores ----

TEST_F(Survival, TheThreeScoresAndWhatIsStored) {
    // The same seed and the same taps give the same distance d; the stored values before the run
    // decide what the panel shows.
    struct Case {
        const char* name;
        bool storeLast, storeBest;
        float last, best;  // stored before the run; best < 0: this run's d, a tie
        bool lastIsD;      // LAST SCORE shows d (no earlier run)
        bool bestIsD;      // BEST SCORE shows d and "best-score" becomes d
    };
    const Case cases[] = {
        {"first run ever", false, false, 0, 0, true, true},
        {"shorter than the last and the best", true, true, 9999.8f, 9999.8f, false, false},
        {"longer than the best", true, true, 3.5f, 4.5f, false, true},
        {"a tie with the best", true, true, 12.5f, -1, false, true},
        {"a zero or negative last counts as none", true, true, -7, 9999.8f, true, false},
    };
    // This first run only measures d. Nothing is random between equal seeds with equal taps, so
    // the cases below can state their results in terms of d.
    fresh();
    startAndGetCaught();
    const float d = run()["distance"];
    ASSERT_GT(d, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        SettingsStore& store = SettingsStore::instance();
        float best = c.best < 0 ? d : c.best;
        // Must come after fresh(), which brings a new store, and before the catch, when the stored
        // scores are compared with the run and replaced.
        if (c.storeLast) store.setFloatForKey("last-score", c.last);
        if (c.storeBest) store.setFloatForKey("best-score", best);
        startAndGetCaught();
        // Guards the table: if stored scores changed the run, d would not be the right yardstick
        // for this case.
        ASSERT_EQ(run()["distance"], d) << "the same run";
        sim->frames(3 * 60 + 1);
        json r = run();
        auto shown = [](float v) { return std::to_string(static_cast<int>(v)) + "m"; };
        EXPECT_EQ(r["score"], "SCORE: " + shown(d));
        // A last score of zero or less is treated as no earlier run. With -7 stored, the panel
        // shows this run's own metres and not "-7m".
        EXPECT_EQ(r["lastScore"], "LAST SCORE: " + shown(c.lastIsD ? d : c.last));
        EXPECT_EQ(r["bestScore"], "BEST SCORE: " + shown(c.bestIsD ? d : best));
        EXPECT_EQ(store.getFloatForKey("last-score", -1), d);
        EXPECT_EQ(store.getFloatForKey("best-score", -1), c.bestIsD ? d : best);
        // Flushed: the file holds them too.
        json file = sim->store();
        EXPECT_EQ(file["last-score"].get<float>(), d);
    }
}

// A damaged or edited store can hold any number; the panel shows no negative or wrapped one.
TEST_F(Survival, HugeStoredScoresShowAsTheMostMetresAndStayStored) {
    SettingsStore& store = SettingsStore::instance();
    store.setFloatForKey("last-score", 1e10f);
    store.setFloatForKey("best-score", 3e38f);
    startAndGetCaught();
    sim->frames(3 * 60 + 1);
    json r = run();
    // 1e10 does not fit an int, whose largest value is 2147483647, and converting it would be
    // undefined. The panel stops at 2000000000, while the stored best keeps its full value.
    EXPECT_EQ(r["lastScore"], "LAST SCORE: 2000000000m");
    EXPECT_EQ(r["bestScore"], "BEST SCORE: 2000000000m");
    EXPECT_EQ(store.getFloatForKey("best-score", 0), 3e38f) << "a shorter run leaves the best alone";
}

TEST_F(Survival, ASecondRunShowsTheFirstAsLastScore) {
    startAndGetCaught();
    float first = run()["distance"];
    sim->frames(3 * 60 + 40);
    tapImage("button-tryagain.png");
    sim->frames(60);
    ASSERT_EQ(sceneName(), "SurviveScene");
    startAndGetCaught();
    float second = run()["distance"];
    sim->frames(3 * 60 + 1);
    json r = run();
    auto shown = [](float v) { return std::to_string(static_cast<int>(v)) + "m"; };
    EXPECT_EQ(r["score"], "SCORE: " + shown(second));
    EXPECT_EQ(r["lastScore"], "LAST SCORE: " + shown(first));
    // Either run may turn out the longer one, so the best is compared with the larger of the two.
    EXPECT_EQ(r["bestScore"], "BEST SCORE: " + shown(std::max(first, second)));
    EXPECT_EQ(SettingsStore::instance().getFloatForKey("last-score"), second);
    EXPECT_EQ(SettingsStore::instance().getFloatForKey("best-score"), std::max(first, second));
}

// ---- pause, try again, main menu ----

TEST_F(Survival, PauseAndResumeChangeNothing) {
    sim->jump();
    sim->frames(5 * 60);
    json before = run();
    clearHeard();
    sim->tap(Vec2(920, 606));
    sim->frames(1);
    ASSERT_EQ(sceneName(), "PauseMenu");
    EXPECT_EQ(timesHeard("button.mp3"), 1);
    sim->frames(4 * 60);
    sim->back();
    // Asks for no frames and applies the scene change by hand, so the run is back on top before
    // its world has moved. With even one frame in between, the snapshots could not be equal.
    sim->frames(0);
    Director::instance().applyPendingSceneChange();
    ASSERT_EQ(sceneName(), "SurviveScene");
    json after = run();
    // Compares the whole snapshot, so four seconds of pause must not have touched speeds, bricks,
    // label or distance.
    EXPECT_EQ(after, before);
    // And the run goes on from there.
    sim->frames(60);
    EXPECT_GT(run()["heroX"].get<float>(), before["heroX"].get<float>());
}

TEST_F(Survival, TryAgainGivesAFreshRunAndMainMenuLeadsHome) {
    struct Case {
        const char* name;
        bool fromPause;
        const char* button;
        const char* scene;
    };
    const Case cases[] = {
        {"pause, try again", true, "button-tryagain.png", "SurviveScene"},
        {"pause, main menu", true, "button-mainmenu.png", "HomeScene"},
        {"result, try again", false, "button-tryagain.png", "SurviveScene"},
        {"result, main menu", false, "button-mainmenu.png", "HomeScene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        if (c.fromPause) {
            sim->jump();
            sim->frames(6 * 60);
            sim->tap(Vec2(920, 606));
            sim->frames(1);
            ASSERT_EQ(sceneName(), "PauseMenu");
        } else {
            startAndGetCaught();
            sim->frames(3 * 60 + 40);  // the panel has grown to full size
        }
        SurviveScene* old = scene();
        tapImage(c.button);
        sim->frames(60);
        ASSERT_EQ(sceneName(), c.scene);
        EXPECT_EQ(Director::instance().sceneStackDepth(), 1) << "no frozen run left underneath";
        if (std::string(c.scene) != "SurviveScene") continue;
        // The old pointer is only compared, never followed, as its scene may be gone by now. A
        // different address shows that a new scene was built and the old one was not reset in
        // place.
        ASSERT_NE(scene(), old);
        json r = run();
        EXPECT_EQ(r["state"], SurviveScene::kWaiting);
        EXPECT_EQ(r["distance"], 0.0);
        EXPECT_EQ(r["bricks"], 0);
        EXPECT_EQ(r["label"], "DISTANCE: 0m");
        EXPECT_NEAR(r["heroX"].get<float>() - r["trexX"].get<float>(), 320, 0.01);
    }
}

TEST_F(Survival, TheHomeMenusSurvivalButtonStartsARun) {
    // SetUp has already begun a survival run. A new game without startSurvival() begins at the
    // home menu, so the button has to do the work.
    newGame();
    sim->frames(2);
    ASSERT_EQ(sceneName(), "HomeScene");
    tapImage("button-sur.png");
    sim->frames(60);
    ASSERT_EQ(sceneName(), "SurviveScene");
    EXPECT_EQ(run()["state"], SurviveScene::kWaiting);
}

// ---- determinism ----

TEST_F(Survival, ARecordedRunReplaysExactly) {
    std::istringstream text("hopdash-replay 1\nseed 7\nlevel survival\ntaps 20 200 260 400 455 700\nframes 3600\nend\n");
    std::string error;
    auto replay = Replay::parse(text, error);
    ASSERT_TRUE(replay) << error;
    EXPECT_TRUE(replay->survival);
    // Turns the replay into text, reads that and writes it again. The two texts must agree, so
    // nothing is lost between parse and toText.
    EXPECT_EQ(Replay::parse(*std::make_unique<std::istringstream>(replay->toText()), error)->toText(), replay->toText());
    json results[2];
    for (json& result : results) {
        SimOptions o;
        o.seed = replay->seed;
        // Each pass gets a new game with the replay's seed, so nothing left from the first can
        // make the second come out the same.
        newGame(o);
        result = playReplay(*sim, *replay)["survival"];
    }
    EXPECT_EQ(results[0], results[1]);
    // Two runs that never started would also be equal, so the distance must show that the taps had
    // an effect.
    EXPECT_GT(results[0]["distance"].get<float>(), 0);
    // A level replay still reads as before.
    std::istringstream level("hopdash-replay 1\nseed 1\nlevel 3\ntaps 5\nframes 10\nend\n");
    auto l = Replay::parse(level, error);
    ASSERT_TRUE(l);
    EXPECT_FALSE(l->survival);
    EXPECT_EQ(l->level, 3);
    // The word after "level" must be a number or exactly "survival"; the beginning of the word is
    // refused.
    std::istringstream bad("hopdash-replay 1\nlevel surv\n");
    EXPECT_FALSE(Replay::parse(bad, error));
}

}  // namespace

namespace {

// The autoplayer's 30-minute run, kept with the level replays: it must still last the whole
// way and come to the distance it reached when it was recorded.
TEST(SurvivalReplay, TheStoredThirtyMinuteRunStillLastsAndReachesItsDistance) {
    std::string file = std::string(HOPDASH_SOURCE_DIR) + "/tests/replays/survival-30min.replay";
    std::string error;
    auto replay = Replay::load(file, error);
    ASSERT_TRUE(replay) << error;
    ASSERT_TRUE(replay->survival);
    // The recorded distance stands in a "# distance " line of the replay file, read here
    // separately from Replay::load. The prefix is 11 characters long, and -1 remains when no such
    // line exists.
    float recorded = -1;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("# distance ", 0) == 0) recorded = std::stof(line.substr(11));
    ASSERT_GT(recorded, 0) << "the file names no distance";
    SimOptions o;
    o.seed = replay->seed;
    Simulator sim(o);
    json end = playReplay(sim, *replay)["survival"];
    // The run must end with the hero still running: a catch on the very last frame would leave
    // almost the right distance but not this state.
    EXPECT_EQ(end["state"], SurviveScene::kRunning) << "caught at " << end["distance"];
    EXPECT_NEAR(end["distance"].get<float>(), recorded, 0.01);
    // 30 * 60 * 60 is 108000 frames, 30 minutes at 60 a second. A shortened replay could otherwise
    // pass with a smaller distance of its own.
    EXPECT_GE(replay->frames, 30 * 60 * 60);
}

}  // namespace
