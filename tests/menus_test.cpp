// The home menu and the level list, played through the simulator: taps where the buttons are,
// and what shows on screen, what is heard and what is stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Replay.h"
#include "engine/platform/SettingsStore.h"
#include "sim_fixture.h"

using namespace hd;
using nlohmann::json;

namespace {

using Pred = std::function<bool(const json&)>;

// The centre of the node's box decides, edges included, on the 960 by 640 design screen. A block
// half out of view still counts while its centre is inside, and opacity is not looked at, so a
// node that has faded out counts too.
bool onScreen(const json& n) {
    Vec2 c = boxCentre(n);
    return n["visible"].get<bool>() && c.x >= 0 && c.x <= 960 && c.y >= 0 && c.y <= 640;
}

// A node without an image reads as an empty name instead of throwing. The name is captured by
// value, so the predicate stays good after the caller's string is gone.
Pred withImage(const std::string& image) {
    return [image](const json& n) { return n.value("image", "") == image; };
}

// A level's block has the tag 100 + level, so 101 to 150 are levels 1 to 50. Blocks of pages out
// of view match as well; callers that want the page in view add onScreen.
Pred levelBlock() {
    return [](const json& n) {
        int tag = n["tag"].get<int>();
        return n["type"] == "MenuItemImage" && tag >= 101 && tag <= 150;
    };
}

void storeInt(const std::string& key, int value) {
    SettingsStore::instance().setIntegerForKey(key, value);
    SettingsStore::instance().flush();
}

// The helpers ask the simulator for a new tree at each call and keep no nodes between calls, so an
// answer holds for the moment it was asked. Tests look a node up again after running frames.
class Menus : public SimTest {
protected:
    // Clicks heard since the last clearHeard(), up to now.
    int clicks() { return timesHeard("button.mp3"); }

    // The one node on screen matching pred; fails the test when there is not exactly one.
    json the(const Pred& pred, const std::string& what) {
        std::vector<json> found = findAll(sim->tree(), [&](const json& n) { return pred(n) && onScreen(n); });
        // An ASSERT cannot stand in a function that returns a value, so the failure is recorded
        // and the code goes on: no match gives a null json, which tapOn leaves untapped, and
        // several give the first.
        EXPECT_EQ(found.size(), 1u) << what;
        return found.empty() ? json() : found.front();
    }
    void tapOn(const Pred& pred, const std::string& what) {
        json n = the(pred, what);
        if (!n.is_null()) sim->tap(boxCentre(n));
    }
    bool shown(const std::string& image) { return !findAll(sim->tree(), [&](const json& n) {
                                                      return n.value("image", "") == image && onScreen(n);
                                                  }).empty(); }

    // The level blocks on screen, as their level numbers in order.
    std::vector<int> levelsOnScreen() {
        std::vector<int> levels;
        for (const json& b : findAll(sim->tree(), levelBlock()))
            if (onScreen(b)) levels.push_back(b["tag"].get<int>() - 100);
        // The order of nodes in the tree is no part of what is tested, so the numbers are sorted
        // before they are compared with range().
        std::sort(levels.begin(), levels.end());
        return levels;
    }
    // This goes through the(), so the level must be on the page in view. Asking for level 9 while
    // page 1 shows fails the test.
    json block(int level) {
        return the([level](const json& n) { return levelBlock()(n) && n["tag"] == 100 + level; },
                   "block of level " + std::to_string(level));
    }
    static json childTagged(const json& node, int tag) {
        for (const json& c : node.value("children", json::array()))
            if (c["tag"] == tag) return c;
        // Looking up a key in this null json gives null again, so a missing child shows up as a
        // failed comparison and not as an exception.
        return json();
    }
    // The label text the level list shows at a design point (page label, star total).
    std::string labelAt(float x, float y) {
        // Position is what tells the labels apart, compared exactly. A label moved in the layout
        // reads as "(no label)" until the points in pageLabel() and starTotal() are changed too.
        for (const json& n : findAll(sim->tree(), [](const json& n) { return n["type"] == "Label"; }))
            if (n["position"][0] == x && n["position"][1] == y) return n["text"];
        return "(no label)";
    }
    std::string pageLabel() { return labelAt(360, 580); }
    std::string starTotal() { return labelAt(620, 580); }

    // Must be called on the home menu, where the play button is. The assertion at the end leaves
    // this helper but not the test that called it, so after a failure the caller's own checks
    // still run.
    void openLevelList() {
        tapOn(withImage("home-button-play.png"), "play button");
        sim->frames(40);
        ASSERT_EQ(scene(), "SelectLevelScene");
    }
    void tapNext() { tapOn(withImage("level_btnnext.png"), "next button"); }
    void tapPrevious() { tapOn(withImage("level_btnpre.png"), "previous button"); }
    void tapSwitch(const std::string& image) { tapOn(withImage(image), image); }
};

// Both ends are included: range(49, 50) is 49 and 50.
std::vector<int> range(int from, int to) {
    std::vector<int> r;
    for (int i = from; i <= to; ++i) r.push_back(i);
    return r;
}

// ---- level list ----

TEST_F(Menus, ANewPlayerSeesPageOneWithOnlyLevelOneOpenAndNoStars) {
    openLevelList();
    EXPECT_EQ(levelsOnScreen(), range(1, 8));
    EXPECT_EQ(pageLabel(), "8/50");
    EXPECT_EQ(starTotal(), "0");
    EXPECT_EQ(sim->store()["keyGameStarTotal"], 0);

    // Searched without onScreen: the list holds the blocks of its pages at once, 50 in total,
    // though 8 are in view.
    std::vector<json> blocks = findAll(sim->tree(), levelBlock());
    ASSERT_EQ(blocks.size(), 50u);
    for (const json& b : blocks) {
        int level = b["tag"].get<int>() - 100;
        EXPECT_EQ(b["image"], level == 1 ? "img-map-block.png" : "img-map-block-dis.png") << "level " << level;
        // The star picture and the number are children tagged by the block's place on its page,
        // from 0 to 7. Level 20 has place (20 - 1) % 8 = 3, so its tags are 1003 and 2003.
        EXPECT_EQ(childTagged(b, 1000 + (level - 1) % 8)["image"], "star0") << "level " << level;
        EXPECT_EQ(childTagged(b, 2000 + (level - 1) % 8)["text"], std::to_string(level));
    }

    clearHeard();
    tapOn([](const json& n) { return levelBlock()(n) && n["tag"] == 102; }, "locked level 2");
    // An open level starts within 62 frames of the tap, as a later test shows, so 90 frames would
    // be enough for a wrong start to be seen.
    sim->frames(90);
    EXPECT_EQ(scene(), "SelectLevelScene") << "a locked level does not start";
    EXPECT_EQ(clicks(), 0);
}

// The label's first number is the last level on the page, not a count of levels passed: page 3
// ends at 3 * 8 = 24, and page 7 is cut from 56 to 50.
struct OpeningPage {
    int lastLevel;
    int page;
    const char* label;
    int firstShown, lastShown;
    bool nextButton;
};

TEST_F(Menus, TheListOpensOnThePageOfTheLastLevelStarted) {
    const OpeningPage cases[] = {
        {0, 1, "8/50", 1, 8, true},      // never started a level
        {8, 1, "8/50", 1, 8, true},      // last block of a page
        {20, 3, "24/50", 17, 24, true},
        {49, 7, "50/50", 49, 50, false},  // the short last page
        {57, 7, "50/50", 49, 50, false},  // a number past the last level keeps to the last page
    };
    for (const OpeningPage& c : cases) {
        SCOPED_TRACE("last level " + std::to_string(c.lastLevel));
        newGame();
        // The row with 0 stores nothing, so it tests a missing key and not a stored zero. The
        // value has to be in place before the list opens, since that is when the page is chosen.
        if (c.lastLevel) storeInt("userDefaultCurentLevel", c.lastLevel);
        openLevelList();
        EXPECT_EQ(levelsOnScreen(), range(c.firstShown, c.lastShown));
        EXPECT_EQ(pageLabel(), c.label);
        EXPECT_EQ(shown("level_btnnext.png"), c.nextButton);
        // Expected on page 1 as well, where this button leads back to the home menu.
        EXPECT_TRUE(shown("level_btnpre.png"));
    }
}

TEST_F(Menus, OnlyOpenLevelsShowAndCountTheirStars) {
    // Level 1 gets no lock key here and must still count as open; the other levels need theirs set
    // to 1.
    storeInt("star1", 3);
    storeInt("lock2", 1);
    storeInt("star2", 5);
    storeInt("star3", 4);  // level 3 is still locked: its stars do not count
    storeInt("lock9", 1);
    storeInt("star9", 2);  // on page 2: counted though not on screen
    openLevelList();

    auto starsOf = [&](int level) { return childTagged(block(level), 1000 + (level - 1) % 8)["image"]; };
    EXPECT_EQ(starsOf(1), "star3");
    EXPECT_EQ(starsOf(2), "star5");
    EXPECT_EQ(starsOf(3), "star0");
    EXPECT_EQ(block(3)["image"], "img-map-block-dis.png");
    // 3 + 5 + 2 from levels 1, 2 and 9. Level 3's 4 stars would make it 14.
    EXPECT_EQ(starTotal(), "10");
    EXPECT_EQ(sim->store()["keyGameStarTotal"], 10);
}

TEST_F(Menus, StoredNumbersOutOfRangeReadAsTheNearestTheGameWrites) {
    storeInt("star1", INT_MAX);  // summed as it stood, this overflowed the total
    storeInt("lock2", 7);
    storeInt("star2", 1);
    storeInt("lock3", -1);
    storeInt("star3", 4);
    storeInt("lock4", 1);
    storeInt("star4", -3);
    openLevelList();

    auto starsOf = [&](int level) { return childTagged(block(level), 1000 + (level - 1) % 8)["image"]; };
    EXPECT_EQ(starsOf(1), "star5");
    EXPECT_EQ(starsOf(2), "star1");
    EXPECT_EQ(block(3)["image"], "img-map-block-dis.png");
    EXPECT_EQ(starsOf(4), "star0");
    // Level 1 is cut to 5, level 2 adds 1, locked level 3 adds nothing and level 4's -3 counts as
    // 0, so 5 + 1 + 0 = 6.
    EXPECT_EQ(starTotal(), "6");
    EXPECT_TRUE(sim->state()["missingAssets"].empty()) << sim->state()["missingAssets"];
}

TEST_F(Menus, PagingToTheLastPageRemovesTheNextButtonAndPagingBackRestoresIt) {
    // Level 41 is the first block of page 6, so a single tap on next reaches the short last page.
    storeInt("userDefaultCurentLevel", 41);
    openLevelList();
    ASSERT_EQ(levelsOnScreen(), range(41, 48));

    clearHeard();
    tapNext();
    sim->frames(30);
    // The last page has two blocks, so more than two in view means that some of page 6 have not
    // yet slid out.
    EXPECT_TRUE(levelsOnScreen().size() > 2) << "mid-slide both pages show parts";
    sim->frames(30);
    EXPECT_EQ(levelsOnScreen(), range(49, 50));
    EXPECT_EQ(pageLabel(), "50/50");
    EXPECT_FALSE(shown("level_btnnext.png"));
    EXPECT_EQ(clicks(), 1);

    tapPrevious();
    sim->frames(60);
    EXPECT_EQ(levelsOnScreen(), range(41, 48));
    EXPECT_EQ(pageLabel(), "48/50");
    json next = the(withImage("level_btnnext.png"), "next button back");
    // The button was gone on the last page, so the exact place is checked as well as its return.
    // Whole numbers here compare equal to the same values stored as floating point.
    EXPECT_EQ(next["position"], json({880, 105}));

    // And onward again from page 6, to show the slide leaves the pages where they belong.
    tapNext();
    sim->frames(60);
    EXPECT_EQ(levelsOnScreen(), range(49, 50));
}

TEST_F(Menus, PreviousOnPageOneGoesHomeWithAFade) {
    openLevelList();
    clearHeard();
    tapPrevious();
    sim->frames(5);
    // A fade is a scene of its own, so this name a few frames after the tap is the proof that the
    // change was not abrupt.
    EXPECT_EQ(scene(), "Transition");
    sim->frames(40);
    EXPECT_EQ(scene(), "HomeScene");
    EXPECT_GE(clicks(), 1);
}

TEST_F(Menus, TheHomeButtonAndTheBackKeyGoHome) {
    // The first round ends on the home menu, which is where openLevelList() has to begin, so the
    // second needs no new game.
    for (bool backKey : {false, true}) {
        SCOPED_TRACE(backKey ? "Back key" : "home button");
        storeInt("userDefaultCurentLevel", 30);
        openLevelList();
        if (backKey) sim->back();
        else tapOn(withImage("button-home.png"), "home button");
        sim->frames(5);
        EXPECT_EQ(scene(), "Transition");
        sim->frames(40);
        EXPECT_EQ(scene(), "HomeScene");
    }
}

TEST_F(Menus, TwoQuickPressesOfNextMoveOnePage) {
    openLevelList();
    clearHeard();
    tapNext();
    sim->frames(40);  // within the busy time of the first slide
    tapNext();
    sim->frames(40);
    // One page on from levels 1 to 8. Had the second press counted, 17 to 24 would be in view.
    EXPECT_EQ(levelsOnScreen(), range(9, 16));
    EXPECT_EQ(pageLabel(), "16/50");
    EXPECT_EQ(clicks(), 1) << "the ignored press makes no sound either";

    // This press comes 80 frames after the first and must work, where the one at 40 frames had to
    // be ignored. The busy time has to end between the two.
    tapNext();  // the busy time is over
    sim->frames(60);
    EXPECT_EQ(levelsOnScreen(), range(17, 24));
}

TEST_F(Menus, AfterALevelIsChosenNothingElseReactsAndTheLevelStartsOneSecondLater) {
    storeInt("lock2", 1);
    storeInt("lock3", 1);
    openLevelList();
    clearHeard();
    tapOn([](const json& n) { return levelBlock()(n) && n["tag"] == 102; }, "level 2");
    sim->frames(1);
    tapOn([](const json& n) { return levelBlock()(n) && n["tag"] == 103; }, "level 3");
    tapOn(withImage("button-home.png"), "home button");
    sim->back();
    EXPECT_FALSE(shown("level_btnnext.png")) << "paging buttons leave the screen";
    EXPECT_FALSE(shown("level_btnpre.png"));

    sim->frames(40);
    EXPECT_EQ(scene(), "SelectLevelScene");
    json chosen = block(2);
    // The chosen block travels to the middle of the design screen, half of 960 by 640.
    EXPECT_NEAR(boxCentre(chosen).x, 480, 1);
    EXPECT_NEAR(boxCentre(chosen).y, 320, 1);
    for (int level : {1, 3, 4, 8}) {
        // Taken straight from the tree, not through block(), so the opacity is checked wherever a
        // faded block stands.
        json other = findAll(sim->tree(), [&](const json& n) { return levelBlock()(n) && n["tag"] == 100 + level; })[0];
        EXPECT_EQ(other["opacity"], 0) << "level " << level << " has faded out";
    }
    EXPECT_EQ(clicks(), 1) << "only the chosen block clicked";

    sim->frames(16);  // 57 frames since the choice: still the list
    EXPECT_EQ(scene(), "SelectLevelScene");
    // That makes 62 frames since the choice. With the list still there at 57, the start is held to
    // a narrow span around frame 60.
    sim->frames(5);
    json game = st();
    EXPECT_EQ(game["scene"], "GameScene") << "no fade into the level";
    EXPECT_EQ(game["level"]["number"], 2);
}

// A new player who passes the levels in order, each by its stored pass, finds the next one open
// every time, up to level 43 after 42.
TEST_F(Menus, PassingOneToFortyTwoInOrderOpensFortyThree) {
    for (int level = 1; level <= 42; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        // Read before the level is played, so the lock value seen here was written by the pass of
        // the level before. Level 1 has no such key and is excused.
        json store = sim->store();
        ASSERT_TRUE(level == 1 || store.value("lock" + std::to_string(level), 0) == 1) << "still locked";
        char name[32];
        std::snprintf(name, sizeof name, "/tests/replays/level%02d.replay", level);
        std::string error;
        auto pass = Replay::load(std::string(HOPDASH_SOURCE_DIR) + name, error);
        ASSERT_TRUE(pass) << error;
        json end = playReplay(*sim, *pass)["level"];
        ASSERT_TRUE(end["resultShown"].get<bool>());
        // Reaching the result screen is not enough: the stars must come up to the level's own
        // unlockStars, or the next round would find its level locked.
        ASSERT_GE(end["starCount"].get<int>(), end["unlockStars"].get<int>());
    }
    EXPECT_EQ(sim->store().value("lock43", 0), 1);
    // The last replay leaves the game in a level, while openLevelList() needs the home menu.
    sim->startHome();
    openLevelList();
    // No paging is needed. The list opens on the page of the last level started, 42, and page 6
    // holds levels 41 to 48.
    tapOn([](const json& n) { return levelBlock()(n) && n["tag"] == 143; }, "level 43");
    sim->frames(90);
    json game = st();
    ASSERT_EQ(game["scene"], "GameScene") << "a tap on 43 plays it";
    EXPECT_EQ(game["level"]["number"], 43);
}

// ---- home menu ----

struct Placed {
    const char* image;
    float x, y;
    int z;
};

TEST_F(Menus, TheHomeMenuShowsItsPicturesAndButtonsInPlace) {
    const Placed items[] = {
        {"bg6.png", 480, 320, 2},           {"home-thanrua.png", 680, 180, 3},
        {"home-vemo.png", 560, 140, 3},      {"home-kelvar.png", 840, 136, 3},
        {"home-text.png", 280, 520, 3},      {"button-sur.png", 360, 276, 0},
        {"home-button-play.png", 300, 176, 0}, {"button-sound.png", 820, 600, 999},
        {"button-music.png", 900, 600, 999},
    };
    // One snapshot serves the whole check, so the pictures are compared as they stand at the same
    // moment.
    json tree = sim->tree();
    for (const Placed& p : items) {
        std::vector<json> found = findAll(tree, withImage(p.image));
        ASSERT_EQ(found.size(), 1u) << p.image;
        EXPECT_EQ(found[0]["position"], json({p.x, p.y})) << p.image;
        EXPECT_EQ(found[0]["z"], p.z) << p.image;
    }
    std::vector<json> balls = findAll(tree, withImage("home-ball.png"));
    ASSERT_EQ(balls.size(), 3u);
    std::vector<size_t> stars;
    // The three balls share one picture and are told apart by the stars inside them: none, one and
    // two. Sorting makes their order in the tree irrelevant.
    for (const json& b : balls) stars.push_back(findAll(b, withImage("ball-star.png")).size());
    std::sort(stars.begin(), stars.end());
    EXPECT_EQ(stars, (std::vector<size_t>{0, 1, 2}));
    EXPECT_EQ(findAll(tree, [](const json& n) { return n["type"] == "ParticleSystem"; }).size(), 1u);

    json s = st();
    EXPECT_EQ(s["missingAssets"], json::array());
    EXPECT_EQ(s["music"]["track"], "home.mp3");
    EXPECT_TRUE(s["music"]["playing"].get<bool>());
}

// The home menu idles for as long as the player looks at it: its title, balls and buttons float
// upright (a turning picture is the dearest thing the software renderer draws), and they move.
TEST_F(Menus, TheHomeMenusPicturesMoveUpright) {
    sim->frames(60);
    // Nodes are gathered picture by picture in a fixed order, so index k means the same node in
    // each sample: one title, three balls and two buttons, six in total.
    auto boxes = [&] {
        std::vector<json> all;
        for (const char* image : {"home-text.png", "home-ball.png", "button-sur.png", "home-button-play.png"})
            for (const json& n : findAll(sim->tree(), withImage(image))) all.push_back(n);
        return all;
    };
    const std::vector<json> first = boxes();
    ASSERT_EQ(first.size(), 6u);
    std::vector<bool> moved(first.size(), false);
    // 24 samples, 5 frames apart, follow the pictures over 120 frames.
    for (int i = 0; i < 24; ++i) {
        sim->frames(5);
        std::vector<json> now = boxes();
        ASSERT_EQ(now.size(), first.size());
        for (size_t k = 0; k < now.size(); ++k) {
            SCOPED_TRACE(now[k]["image"].get<std::string>());
            // A turned picture fills an upright box of another width and height, so a size that
            // stays the same shows that it was not rotated, while its position is free to change.
            EXPECT_FLOAT_EQ(now[k]["box"][2].get<float>(), first[k]["box"][2].get<float>()) << "it turned";
            EXPECT_FLOAT_EQ(now[k]["box"][3].get<float>(), first[k]["box"][3].get<float>()) << "it turned";
            // One differing sample is enough, since a floating picture may be back at its starting
            // point when another sample is taken.
            if (now[k]["position"] != first[k]["position"]) moved[k] = true;
        }
    }
    for (size_t k = 0; k < moved.size(); ++k) EXPECT_TRUE(moved[k]) << first[k]["image"] << " stood still";
}

TEST_F(Menus, EveryVisitSwitchesSoundBackOnAfterTheMusicWasSwitchedOff) {
    tapSwitch("button-music.png");
    ASSERT_FALSE(st()["music"]["playing"].get<bool>());

    // Home, level list, level 1, back to the list, home: the road a player takes.
    openLevelList();
    tapOn([](const json& n) { return levelBlock()(n) && n["tag"] == 101; }, "level 1");
    // Longer than the wait of about one second between choosing a level and its start.
    sim->frames(70);
    ASSERT_EQ(scene(), "GameScene");
    // Shows that the list and the level leave the switch alone, so the music heard at the end must
    // come from the return to the home menu.
    EXPECT_FALSE(st()["music"]["playing"].get<bool>()) << "still off in the level";
    sim->back();
    sim->frames(40);
    ASSERT_EQ(scene(), "SelectLevelScene");
    tapOn(withImage("button-home.png"), "home button");
    sim->frames(40);
    ASSERT_EQ(scene(), "HomeScene");

    json s = st();
    EXPECT_EQ(s["music"]["track"], "home.mp3");
    EXPECT_TRUE(s["music"]["playing"].get<bool>());
    EXPECT_TRUE(shown("button-music.png")) << "music switch shows on";
    EXPECT_TRUE(shown("button-sound.png")) << "sound switch shows on";
    EXPECT_EQ(sim->store()["keyGameSoundMusic"], true);
    EXPECT_EQ(sim->store()["keyGameSoundEffect"], true);
}

TEST_F(Menus, TheMusicSwitchStopsTheMusicAtOnceAndStartsHomeMusicAgain) {
    clearHeard();
    tapSwitch("button-music.png");
    // The test runs no frames of its own after the tap, so a music stop that waited for later
    // frames could be missed here and fail.
    json off = st();
    EXPECT_FALSE(off["music"]["playing"].get<bool>());
    EXPECT_EQ(sim->store()["keyGameSoundMusic"], false);
    EXPECT_TRUE(shown("button-music-sel.png"));
    EXPECT_EQ(clicks(), 1) << "effects are still on";

    tapSwitch("button-music-sel.png");
    json on = st();
    EXPECT_EQ(on["music"]["track"], "home.mp3");
    EXPECT_TRUE(on["music"]["playing"].get<bool>());
    EXPECT_EQ(sim->store()["keyGameSoundMusic"], true);
    // Counted since the single clearHeard() at the top, so this is one click for each of the two
    // taps.
    EXPECT_EQ(clicks(), 2);
}

TEST_F(Menus, TheSoundSwitchIsSilentGoingOffAndClicksComingOn) {
    struct Step {
        const char* tapImage;
        bool effectsStored;
        int clicksHeard;
    };
    // The order matters: the second step taps the picture that the first leaves on the switch. The
    // clicks show that the new setting decides, silent when going off and heard when coming on.
    const Step steps[] = {{"button-sound.png", false, 0}, {"button-sound-sel.png", true, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.tapImage);
        clearHeard();
        tapSwitch(s.tapImage);
        st();
        EXPECT_EQ(clicks(), s.clicksHeard);
        EXPECT_EQ(sim->store()["keyGameSoundEffect"], s.effectsStored);
    }
    clearHeard();
    // The steps above end with effects on, so the switch shows its first picture again. The count
    // of 0 below covers this tap and the one on play.
    tapSwitch("button-sound.png");
    tapOn(withImage("home-button-play.png"), "play button");
    st();
    EXPECT_EQ(clicks(), 0) << "with effects off the buttons are silent";
}

TEST_F(Menus, TheSurvivalButtonClicksAndStartsARun) {
    clearHeard();
    tapOn(withImage("button-sur.png"), "survival button");
    sim->frames(40);
    EXPECT_EQ(scene(), "SurviveScene");
    EXPECT_EQ(clicks(), 1);
}

TEST_F(Menus, TheBackKeyOnTheHomeMenuEndsTheGame) {
    // Checked first, so that the false below can be put down to the Back key.
    ASSERT_TRUE(st()["running"].get<bool>());
    sim->back();
    sim->frames(40);
    json s = st();
    EXPECT_FALSE(s["running"].get<bool>());
    EXPECT_EQ(s["scene"], "HomeScene") << "no other screen opens";
}

}  // namespace
