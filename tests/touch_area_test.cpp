// Buttons under a finger: on a phone's small surface every button takes touches on at least a
// thumb's square around its picture, the picture keeps its size, a touch on the bar beside a
// corner button (which reaches the game on the screen's edge) presses that button, and a touch
// on a button's area never reaches the run beneath as a jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/GameSound.h"
#include "engine/scene/Director.h"
#include "level/GameScene.h"
#include "sim_fixture.h"

using hd::Vec2;
using nlohmann::json;

namespace {

// The 3:2 surface the page gives the game in a phone held each way (844 by 390 CSS px and the
// same turned), and the desktop's own size.
struct Surface {
    const char* name;
    int width, height;
};
constexpr Surface kLandscape{"phone landscape", 585, 390};
constexpr Surface kPortrait{"phone portrait", 390, 260};
constexpr Surface kDesign{"design size", 960, 640};
constexpr float kThumb = 48;  // surface pixels

// A screen to look at and how to reach it from a fresh game.
struct Screen {
    const char* name;
    std::function<void(Simulator&)> reach;
};

void onHome(Simulator& sim) { sim.frames(60); }
void onLevelList(Simulator& sim) {
    sim.startSelect();
    sim.frames(60);
}
void playLevel1(Simulator& sim) {
    sim.startLevel(1);
    sim.frames(30);
    sim.jump();  // the first tap starts the run
    sim.frames(10);
}
void playSurvival(Simulator& sim) {
    sim.startSurvival();
    sim.frames(40);
    sim.jump();
    sim.frames(10);
}

const std::vector<Screen>& screens() {
    static const std::vector<Screen> all = {
        {"home menu", onHome},
        {"level list", onLevelList},
        {"level in play", playLevel1},
        {"pause menu", [](Simulator& sim) { playLevel1(sim); sim.execute("escape"); sim.frames(30); }},
        {"survival run", playSurvival},
    };
    return all;
}

class TouchArea : public SimTest {
protected:
    void on(const Surface& s) {
        SimOptions o;
        o.surfaceWidth = s.width;
        o.surfaceHeight = s.height;
        newGame(o);
        GameSound::sharedGameSound()->setEffectEnable(true);
    }
    // Design units per surface pixel.
    static float unitsPerPixel() { return 960.f / hd::Director::instance().frameSize().width; }

    // Every button the player can press now: visible, on the screen.
    std::vector<json> buttons() {
        return findAll(sim->tree(), [](const json& n) {
            if (n["type"].get<std::string>().rfind("MenuItem", 0) != 0 || !n["visible"].get<bool>()) return false;
            Vec2 c = boxCentre(n);
            return c.x > 0 && c.x < 960 && c.y > 0 && c.y < 640;
        });
    }
    json button(const std::string& image) {
        for (const json& b : buttons())
            if (b.value("image", "") == image) return b;
        ADD_FAILURE() << "no button " << image << " on screen";
        return json();
    }
};

TEST_F(TouchArea, EveryButtonTakesAThumbWhileItsPictureKeepsItsSize) {
    for (const Screen& screen : screens()) {
        SCOPED_TRACE(screen.name);
        on(kDesign);
        screen.reach(*sim);
        std::vector<json> atDesignSize = buttons();
        ASSERT_FALSE(atDesignSize.empty());
        for (const Surface& surface : {kLandscape, kPortrait}) {
            SCOPED_TRACE(surface.name);
            on(surface);
            screen.reach(*sim);
            std::vector<json> shown = buttons();
            ASSERT_EQ(shown.size(), atDesignSize.size());
            float thumb = kThumb * unitsPerPixel();
            for (size_t i = 0; i < shown.size(); ++i) {
                const json& b = shown[i];
                SCOPED_TRACE(b.value("image", b["class"].get<std::string>()));
                EXPECT_EQ(b["box"], atDesignSize[i]["box"]) << "the picture changed with the surface";
                const json& t = b["touch"];
                // A whole thumb on the screen itself, also where the area runs on past an edge.
                float x0 = std::max(t[0].get<float>(), 0.f), x1 = std::min(t[0].get<float>() + t[2].get<float>(), 960.f);
                float y0 = std::max(t[1].get<float>(), 0.f), y1 = std::min(t[1].get<float>() + t[3].get<float>(), 640.f);
                EXPECT_GE(x1 - x0, thumb - 0.01f) << t.dump();
                EXPECT_GE(y1 - y0, thumb - 0.01f) << t.dump();
                // The area holds the whole picture.
                EXPECT_LE(t[0].get<float>(), b["box"][0].get<float>());
                EXPECT_LE(t[1].get<float>(), b["box"][1].get<float>());
                EXPECT_GE(t[0].get<float>() + t[2].get<float>(), b["box"][0].get<float>() + b["box"][2].get<float>());
                EXPECT_GE(t[1].get<float>() + t[3].get<float>(), b["box"][1].get<float>() + b["box"][3].get<float>());
            }
        }
    }
}

// Taps around the pause button of a run under way, in surface pixels from the picture's edge
// (or on the screen's edge, where a touch on the bar beside it arrives): which press the
// button, and which are the run's jumps.
TEST_F(TouchArea, TapsBesideThePauseButtonPauseAndNeverJump) {
    enum Where { Left, Below, RightEdge, TopEdge };
    struct Case {
        const char* name;
        Where where;
        float pixels;  // from the picture's edge
        bool pauses;
    };
    const Case cases[] = {
        {"10 px to its left", Left, 10, true},
        {"10 px below it", Below, 10, true},
        {"on the bar to its right", RightEdge, 0, true},
        {"on the bar above it", TopEdge, 0, true},
        {"60 px to its left", Left, 60, false},
        {"60 px below it", Below, 60, false},
    };
    struct Run {
        const char* name;
        void (*start)(Simulator&);
    };
    for (const Run& run : {Run{"level", playLevel1}, Run{"survival", playSurvival}}) {
        for (const Surface& surface : {kLandscape, kPortrait}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(run.name) + ", " + surface.name + ", " + c.name);
                on(surface);
                run.start(*sim);
                ASSERT_TRUE(until([&] { return st()["hero"]["jumpState"] == 0; }, 120));
                json pause = button("img-icon-pause.png");
                const json& box = pause["box"];
                float x0 = box[0].get<float>(), y0 = box[1].get<float>();
                float x1 = x0 + box[2].get<float>(), y1 = y0 + box[3].get<float>();
                float d = c.pixels * unitsPerPixel();
                Vec2 at = c.where == Left    ? Vec2(x0 - d, (y0 + y1) / 2)
                          : c.where == Below ? Vec2((x0 + x1) / 2, y0 - d)
                          : c.where == RightEdge ? Vec2(960, (y0 + y1) / 2)
                                                 : Vec2((x0 + x1) / 2, 640);
                sim->press(at);
                // A press on the button shows it pressed and leaves the hero on the ground.
                EXPECT_EQ(st()["hero"]["jumpState"] != 0, !c.pauses);
                EXPECT_FALSE(button(c.pauses ? "img-icon-pause-sel.png" : "img-icon-pause.png").is_null());
                sim->release(at);
                step(2);
                EXPECT_EQ(scene() == "PauseMenu", c.pauses);
            }
        }
    }
}

// The other corner buttons take a touch on the bar beside them too.
TEST_F(TouchArea, TouchesOnTheBarBesideCornerButtonsPressThem) {
    struct Case {
        const char* name;
        void (*reach)(Simulator&);
        const char* image;
        Vec2 (*edgePoint)(const json& box);
        bool (*pressed)(Simulator&);
    };
    const Case cases[] = {
        {"music switch, bar to its right", onHome, "button-music.png",
         [](const json& b) { return Vec2(960, b[1].get<float>() + b[3].get<float>() / 2); },
         [](Simulator& sim) { return sim.state()["home"]["musicSwitch"] == false; }},
        {"sound switch, bar above it", onHome, "button-sound.png",
         [](const json& b) { return Vec2(b[0].get<float>() + b[2].get<float>() / 2, 640); },
         [](Simulator& sim) { return sim.state()["home"]["soundSwitch"] == false; }},
        {"level list's home, bar to its left", onLevelList, "button-home.png",
         [](const json& b) { return Vec2(0, b[1].get<float>() + b[3].get<float>() / 2); },
         [](Simulator& sim) {
             sim.frames(60);
             return sim.state()["scene"] == "HomeScene";
         }},
    };
    for (const Surface& surface : {kLandscape, kPortrait}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(surface.name) + ", " + c.name);
            on(surface);
            c.reach(*sim);
            json b = button(c.image);
            ASSERT_FALSE(b.is_null());
            sim->tap(c.edgePoint(b["box"]));
            step(2);
            EXPECT_TRUE(c.pressed(*sim));
        }
    }
}

// Grown areas of neighbours overlap on a small surface: the touch goes to the nearer picture.
TEST_F(TouchArea, BetweenTwoNeighboursTheNearerPictureTakesTheTouch) {
    on(kPortrait);
    step(60);
    json sound = button("button-sound.png")["box"];
    json music = button("button-music.png")["box"];
    float gapFrom = sound[0].get<float>() + sound[2].get<float>(), gapTo = music[0].get<float>();
    ASSERT_LT(gapFrom, gapTo);
    float y = sound[1].get<float>() + sound[3].get<float>() / 2;
    sim->tap(Vec2(gapFrom + 1, y));
    step(2);
    EXPECT_EQ(st()["home"]["soundSwitch"], false);
    EXPECT_EQ(st()["home"]["musicSwitch"], true);
    sim->tap(Vec2(gapTo - 1, y));
    step(2);
    EXPECT_EQ(st()["home"]["musicSwitch"], false);
    EXPECT_EQ(st()["home"]["soundSwitch"], false);
}

}  // namespace
