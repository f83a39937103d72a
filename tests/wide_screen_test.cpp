// Screens of another shape than 3:2: the design screen is shown whole and unstretched, the
// backdrop fills the sides, nothing that plays is ever drawn there, taps land where they always
// did, and the corner buttons sit at the screen's own corners.
#include <gtest/gtest.h>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "png_picture.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Director.h"
#include "app/GameApplication.h"
#include "level/CoreLevel.h"
#include "level/GameScene.h"
#include "sim_fixture.h"
#include "survival/SurviveScene.h"

using namespace hd;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

using Colour = std::array<uint8_t, 3>;

using Picture = PngPicture;

std::string shotPath(const std::string& name) {
    return (fs::temp_directory_path() / ("hopdash-wide-" + std::to_string(::getpid()) + "-" + name + ".png")).string();
}

SimOptions onSurface(int w, int h) {
    SimOptions o;
    o.surfaceWidth = w;
    o.surfaceHeight = h;
    return o;
}

// The surface pixel (from the top left) that shows a design point.
Vec2 pixelOf(Vec2 design) {
    const Director& d = Director::instance();
    const Rect v = d.visibleRect();
    return {(design.x - v.minX()) * d.frameSize().width / v.size.width,
            (v.maxY() - design.y) * d.frameSize().height / v.size.height};
}

template <class T>
T* layerOfRunningScene() {
    Scene* s = Director::instance().runningScene();
    if (!s) return nullptr;
    for (Node* c : s->getChildren())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

}  // namespace

TEST(WideScreen, TheVisibleRectangleKeepsTheDesignScreenWholeAndCentred) {
    struct Case {
        float w, h;
        Rect visible;
    };
    const Case cases[] = {
        {960, 640, {0, 0, 960, 640}},
        {585, 390, {0, 0, 960, 640}},      // the phone's 3:2 part: exactly the design screen
        {1920, 1280, {0, 0, 960, 640}},
        {844, 390, {-212.513f, 0, 1385.03f, 640}},
        {1600, 720, {-231.111f, 0, 1422.22f, 640}},
        {390, 844, {0, -718.769f, 960, 2077.54f}},
        {0, 0, {0, 0, 960, 640}},          // no surface yet: the design screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Rect r = Director::visibleRectFor(Size(c.w, c.h), Size(960, 640));
        EXPECT_NEAR(r.minX(), c.visible.minX(), 0.01);
        EXPECT_NEAR(r.minY(), c.visible.minY(), 0.01);
        EXPECT_NEAR(r.size.width, c.visible.size.width, 0.01);
        EXPECT_NEAR(r.size.height, c.visible.size.height, 0.01);
        if (c.w > 0) {
            EXPECT_NEAR(c.w / r.size.width, c.h / r.size.height, 1e-4) << "stretched";
        }
    }
}

// A touch anywhere on the surface lands on the design point drawn under it; on the sides that is
// beyond 0..960, which a run takes as a tap like any other.
TEST(WideScreen, SurfacePointsMapOntoTheDesignPointDrawnThere) {
    struct Case {
        float w, h, px, py;  // surface and a point on it, pixels from the top left
        float dx, dy;        // the design point, origin bottom left
    };
    const Case cases[] = {
        {960, 640, 0, 640, 0, 0},
        {844, 390, 422, 195, 480, 320},       // the centre
        {844, 390, 129.5f, 390, 0, 0},        // the design screen's bottom-left corner
        {844, 390, 714.5f, 0, 960, 640},      // its top-right corner
        {844, 390, 0, 0, -212.5f, 640},       // the screen's top-left corner, on the side
        {844, 390, 844, 390, 1172.5f, 0},
        {390, 844, 195, 422, 480, 320},
        {390, 844, 0, 844, 0, -718.77f},
    };
    Director& d = Director::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at " + std::to_string(c.px) + "," +
                     std::to_string(c.py));
        d.setFrameSize(Size(c.w, c.h));
        Vec2 p = d.surfaceToDesign(Vec2(c.px, c.py));
        EXPECT_NEAR(p.x, c.dx, 0.2);
        EXPECT_NEAR(p.y, c.dy, 0.2);
    }
    d.setFrameSize(Size(960, 640));
}

// The hero's box (his pictures are added to the layer he runs in).
Node* findImage(Node* n, const std::string& image) {
    if (n->describeImage() == image) return n;
    for (Node* c : n->getChildren())
        if (Node* f = findImage(c, image)) return f;
    return nullptr;
}

class WideScreenPlay : public SimTest {
protected:
    // The pixels of the screen's sides beyond the design screen (left and right strips).
    static std::vector<Colour> sides(const Picture& p, float designLeftPx, float designRightPx) {
        std::vector<Colour> out;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (x + 1 < designLeftPx || x > designRightPx + 1) out.push_back(p.at(x, y));
        return out;
    }
};

// The sides of a 20:9 screen while a level and a survival run play are exactly what they show
// with every object of play hidden (the backdrop and the ground alone), and never black: the hero
// running out past the level's right edge, the T-rex behind him and the bricks coming in ahead
// are cut at the design screen's edges.
TEST_F(WideScreenPlay, TheSidesOfAWideScreenShowNoObjectOfPlay) {
    const std::string file = shotPath("sides");
    for (const char* mode : {"level", "survival"}) {
        SCOPED_TRACE(mode);
        newGame(onSurface(1600, 720));
        std::vector<Node*> play;
        if (std::string(mode) == "level") {
            sim->startLevel(1);
            step(30);
            sim->jump();
            step(20);
            // Part way out past the right edge, as when the level is passed.
            CoreLevel* l = layerOfRunningScene<GameScene>()->level();
            ASSERT_TRUE(l);
            l->hero->setPosition(Vec2(1000, l->hero->position().y));
            step(1);
            // Everything the level holds but its ground (and the result screen, off the screen).
            for (Node* c : l->getChildren())
                if (c->describeImage() != "bg4-bottom.png") play.push_back(c);
        } else {
            sim->startSurvival();
            step(30);
            sim->jump();
            step(200);  // bricks on their way in from the right
            Node* hero = findImage(Director::instance().runningScene(), "hero.png");
            ASSERT_TRUE(hero && hero->getParent());
            play.push_back(hero->getParent());
        }
        ASSERT_TRUE(sim->shot(file));
        Picture withPlay(file);
        for (Node* n : play) n->setVisible(false);
        ASSERT_TRUE(sim->shot(file));
        Picture backdropOnly(file);
        for (Node* n : play) n->setVisible(true);
        ASSERT_EQ(withPlay.width, 1600);
        const float left = pixelOf({0, 0}).x, right = pixelOf({960, 0}).x;
        ASSERT_NEAR(left, 1600.f / 2 - 960.f * 720 / 640 / 2, 1);
        std::vector<Colour> a = sides(withPlay, left, right), b = sides(backdropOnly, left, right);
        int differ = 0, black = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i] != b[i]) ++differ;
            if (int(a[i][0]) + a[i][1] + a[i][2] < 30) ++black;
        }
        EXPECT_EQ(differ, 0) << "pixels of play on the sides";
        EXPECT_EQ(black, 0) << "the sides are not filled";
        // And the objects of play are there to be cut: hidden, the design screen changes.
        int inside = 0;
        for (int y = 0; y < withPlay.height; y += 2)
            for (int x = static_cast<int>(left) + 2; x < static_cast<int>(right) - 2; x += 2)
                if (withPlay.at(x, y) != backdropOnly.at(x, y)) ++inside;
        EXPECT_GT(inside, 50);
    }
    fs::remove(file);
}

// The same taps give the same run on a wide phone screen as on the design screen: the rules see
// design units only. Taps in level 1 at set frames, each through the surface's own pixels.
TEST_F(WideScreenPlay, ARunEndsTheSameOnAWideScreenAsOnThreeByTwo) {
    std::vector<json> ends;
    for (auto [w, h] : {std::pair{960, 640}, std::pair{844, 390}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        newGame(onSurface(w, h));
        sim->startLevel(1);
        frame = 0;
        // A tap where the player's finger is: the surface pixel under the jump point.
        const Vec2 finger = Director::instance().surfaceToDesign(pixelOf(GameApplication::kJumpTapPoint));
        EXPECT_NEAR(finger.x, GameApplication::kJumpTapPoint.x, 0.01);
        EXPECT_NEAR(finger.y, GameApplication::kJumpTapPoint.y, 0.01);
        for (int at : {20, 75, 140, 190, 260, 330}) {
            step(at - frame);
            sim->tap(finger);
        }
        step(400);
        json s = st();
        ends.push_back({s["level"], s["hero"]});
    }
    EXPECT_EQ(ends[0], ends[1]);
}

// Corner buttons sit at the corners of the screen the player holds, at their own shape, and a
// tap there presses them; the phone's safe area moves them in.
TEST_F(WideScreenPlay, CornerButtonsSitAtTheScreensCornersAndTakeTapsThere) {
    struct Case {
        const char* scene;
        const char* image;
        Vec2 corner;  // 0 left / bottom, 1 right / top
        const char* after;  // the scene a press opens
    };
    const Case cases[] = {
        {"level", "img-icon-pause.png", {1, 1}, "PauseMenu"},
        {"survival", "img-icon-pause.png", {1, 1}, "PauseMenu"},
        {"select", "button-home.png", {0, 1}, "HomeScene"},
    };
    for (const Case& c : cases) {
        for (float insetLeft : {0.f, 30.f}) {
            SCOPED_TRACE(std::string(c.scene) + " inset " + std::to_string(insetLeft));
            newGame(onSurface(1600, 720));
            Director::instance().setSafeAreaInsets(insetLeft, 0, insetLeft, 0);
            if (std::string(c.scene) == "level") sim->startLevel(1);
            else if (std::string(c.scene) == "survival") sim->startSurvival();
            else sim->startSelect();
            step(90);
            if (std::string(c.scene) != "select") {
                sim->jump();  // the run starts and its HUD comes down
                step(30);
            }
            std::vector<json> found = findAll(sim->tree(), [&](const json& n) { return n.value("image", "") == c.image; });
            ASSERT_FALSE(found.empty());
            const json& b = found.front()["box"];
            const float x0 = b[0].get<float>(), y0 = b[1].get<float>(), bw = b[2].get<float>(), bh = b[3].get<float>();
            const Rect v = Director::instance().visibleRect();
            const float inset = insetLeft * v.size.width / 1600;
            // As far from the screen's corner as the design screen put it from its own.
            const float fromSide = c.corner.x == 1 ? v.maxX() - inset - (x0 + bw) : x0 - (v.minX() + inset);
            const float fromTop = v.maxY() - (y0 + bh);
            EXPECT_GT(fromSide, 0);
            EXPECT_LT(fromSide, 70) << "not at the screen's corner";
            EXPECT_LT(fromTop, 70);
            // Square buttons stay square on the screen.
            const Vec2 p0 = pixelOf({x0, y0}), p1 = pixelOf({x0 + bw, y0 + bh});
            EXPECT_NEAR(std::abs(p1.x - p0.x) / std::abs(p1.y - p0.y), bw / bh, 0.01);
            sim->tap(boxCentre(found.front()));
            step(60);
            EXPECT_EQ(st()["scene"].get<std::string>().find(c.after) != std::string::npos, true) << st()["scene"];
        }
    }
}

// The level list's next page waits beside the one shown, on the design plane a wide screen
// shows: it is not drawn there, and a tap there presses none of its levels.
TEST_F(WideScreenPlay, ATapOnTheSideBesideTheLevelListPressesNoHiddenPage) {
    newGame(onSurface(1600, 720));
    for (int n = 1; n <= 16; ++n) SettingsStore::instance().setIntegerForKey("lock" + std::to_string(n), 1);
    sim->startSelect();
    step(120);
    std::vector<json> next = findAll(sim->tree(), [](const json& n) { return n["tag"] == 109; });
    ASSERT_FALSE(next.empty());
    const Vec2 at = boxCentre(next.front());
    ASSERT_GT(at.x, 960);
    ASSERT_LT(at.x, Director::instance().visibleRect().maxX()) << "level 9 is not on the screen's side";
    sim->tap(at);
    step(120);
    EXPECT_EQ(st()["scene"], "SelectLevelScene");
}
