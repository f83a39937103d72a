/*
 * Exercises SpriteSheetKit against a real image and document that the fixture writes afresh for
 * each test. Sprites are created by name, an animation is prepared and then played, and the
 * Director is stepped in fixed 1/60 s ticks, so frame changes land on countable steps. What a
 * sprite shows is read back through describeImage(), its rectangle and its size, and failures
 * through the list from problems(). A prepared animation stays on its first frame until
 * playAnimation(), and a sprite's actions advance only while it is in the running scene.
 */
#include <gtest/gtest.h>

#include "engine/render/Sprite.h"
#include "engine/scene/Layer.h"
#include "engine/spritesheet/SpriteSheetKit.h"
#include "render_fixtures.h"

using namespace hd;
using hdtest::AssetTest;

namespace {

// Four 16 x 32 frames side by side, and a wide one; "loop" runs forever, "once" plays one round.
const char* kDoc = R"({
  "format": "pshs", "version": 1,
  "sheets": {
    "walk": { "image": "walk.png",
              "sprites": { "f0": [0, 0, 16, 32], "f1": [16, 0, 16, 32], "f2": [32, 0, 16, 32],
                           "f3": [48, 0, 16, 32], "wide": [0, 0, 40, 12] } }
  },
  "animations": {
    "loop": { "sheet": "walk", "frames": ["f0", "f1", "f2"], "delay": 0.1, "repeat": 0 },
    "once": { "sheet": "walk", "frames": ["f1", "f2", "f3"], "delay": 0.1, "repeat": 1 },
    "twice": { "sheet": "walk", "frames": ["f2", "f3"], "delay": 0.25, "repeat": 2 }
  }
})";

class SpriteSheetKitTest : public AssetTest {
protected:
    void SetUp() override {
        AssetTest::SetUp();
        // 64 pixels hold the four 16-wide frames side by side. The picture is one solid colour, so
        // the tests tell frames apart by name and rectangle, not by pixels.
        writeSolidPng("walk.png", 64, 32);
        writeFile("walk.pshs", kDoc);
        scene_ = Scene::create();
        Director::instance().runWithScene(scene_);
    }
    // A kit sprite in the running scene, so its actions advance with the frames.
    SheetSprite* make(const std::string& sprite = "f3") {
        // The default f3 is not the first frame of any animation in kDoc, so a prepare that fails
        // to change the picture shows up.
        SheetSprite* s = SpriteSheetKit::createSprite(sprite, "walk", "walk.pshs");
        scene_->addChild(s);
        return s;
    }
    void run(float seconds) {
        // Adding 0.5 rounds to the nearest whole step, so float error cannot lose one: 0.1 s gives
        // 6 steps, 0.15 s gives 9.
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5f); i < n; ++i) Director::instance().step(1.f / 60);
    }
    Scene* scene_ = nullptr;
};

}  // namespace

TEST_F(SpriteSheetKitTest, CreateShowsTheNamedFrameAtItsOwnSize) {
    SheetSprite* s = SpriteSheetKit::createSprite("wide", "walk", "walk.pshs");
    // make() is bypassed here because it would add the sprite to the scene and give it a parent.
    EXPECT_EQ(s->getParent(), nullptr);
    EXPECT_EQ(s->getContentSize(), Size(40, 12));
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 40, 12));
    EXPECT_EQ(s->describeImage(), "wide");
    EXPECT_EQ(s->kindName(), std::string("Sprite"));
    s->setPosition(100, 50);
    // The position is the sprite's centre: 100 - 40/2 = 80 and 50 - 12/2 = 44.
    EXPECT_EQ(s->boundingBox(), Rect(80, 44, 40, 12));
    EXPECT_TRUE(problems().empty());
}

TEST_F(SpriteSheetKitTest, PrepareShowsTheFirstFrameAndStaysStopped) {
    SheetSprite* s = make();
    SpriteSheetKit::prepareAnimation(s, "loop", "walk.pshs");
    EXPECT_EQ(s->describeImage(), "f0");
    // Sixty steps are ten delays, which would leave a running loop on f1 (10 mod 3 = 1), so f0
    // afterwards shows that nothing ran.
    run(1);
    EXPECT_EQ(s->describeImage(), "f0");
    EXPECT_EQ(s->numberOfRunningActions(), 0);
}

TEST_F(SpriteSheetKitTest, PlayAdvancesFramesByTheDocumentsDelayAndLoops) {
    SheetSprite* s = make();
    SpriteSheetKit::prepareAnimation(s, "loop", "walk.pshs");
    SpriteSheetKit::playAnimation(s);
    const char* expected[] = {"f0", "f1", "f2", "f0", "f1"};
    for (const char* frame : expected) {
        EXPECT_EQ(s->describeImage(), frame);
        EXPECT_EQ(s->getTextureRect().size, Size(16, 32));
        run(0.1f);
    }
    // Six steps of 1/60 s make a whole delay: the frame changes on the sixth step, not after.
    SpriteSheetKit::playAnimation(s);
    // The checks above end 0.5 s in, on f2. Playing again starts over from f0, so these five steps
    // are counted from a fresh start.
    run(5.f / 60);
    EXPECT_EQ(s->describeImage(), "f0");
    run(1.f / 60);
    EXPECT_EQ(s->describeImage(), "f1");
}

TEST_F(SpriteSheetKitTest, FiniteAnimationHoldsItsLastFrame) {
    struct Case {
        const char* animation;
        float doneAfter;
        const char* last;
    };
    // The length is frames x delay x repeat: 3 x 0.1 x 1 = 0.3 s for "once" and 2 x 0.25 x 2 = 1.0
    // s for "twice".
    for (Case c : {Case{"once", 0.3f, "f3"}, Case{"twice", 1.0f, "f3"}}) {
        SCOPED_TRACE(c.animation);
        SheetSprite* s = make();
        SpriteSheetKit::prepareAnimation(s, c.animation, "walk.pshs");
        SpriteSheetKit::playAnimation(s);
        // Stops three steps short of the end, where the action must still be running; the 0.1 s
        // after it passes the end by three steps.
        run(c.doneAfter - 0.05f);
        EXPECT_EQ(s->numberOfRunningActions(), 1);
        run(0.1f);
        EXPECT_EQ(s->describeImage(), c.last);
        EXPECT_EQ(s->numberOfRunningActions(), 0);
        run(2);
        EXPECT_EQ(s->describeImage(), c.last);
    }
}

TEST_F(SpriteSheetKitTest, PrepareDropsTheEarlierAnimation) {
    SheetSprite* s = make();
    SpriteSheetKit::prepareAnimation(s, "loop", "walk.pshs");
    SpriteSheetKit::playAnimation(s);
    run(0.15f);
    ASSERT_EQ(s->describeImage(), "f1");

    // Another animation: its first frame, stopped.
    SpriteSheetKit::prepareAnimation(s, "once", "walk.pshs");
    EXPECT_EQ(s->describeImage(), "f1");
    // "once" also begins with f1, the frame already showing, so only time can reveal a leftover
    // loop: 30 more steps would bring it to f0.
    run(0.5f);
    EXPECT_EQ(s->describeImage(), "f1");

    // A name the document lacks: the earlier one is dropped, the frame stays as it was.
    SpriteSheetKit::playAnimation(s);
    run(0.15f);
    ASSERT_EQ(s->describeImage(), "f2");
    SpriteSheetKit::prepareAnimation(s, "fly", "walk.pshs");
    // Had "once" kept running, it would have reached its end by now and be showing f3 instead of
    // f2.
    run(0.5f);
    EXPECT_EQ(s->describeImage(), "f2");
    EXPECT_EQ(s->getContentSize(), Size(16, 32));
    SpriteSheetKit::playAnimation(s);  // nothing prepared: nothing runs
    run(0.5f);
    EXPECT_EQ(s->describeImage(), "f2");
    // The unknown name is reported under the document's path, and the list holds that single
    // entry.
    EXPECT_EQ(problems(), std::vector<std::string>{"walk.pshs"});
}

TEST_F(SpriteSheetKitTest, AnimationStopsWithItsSprite) {
    SheetSprite* s = make();
    SpriteSheetKit::prepareAnimation(s, "loop", "walk.pshs");
    SpriteSheetKit::playAnimation(s);
    // Three of the six steps in a delay, so the sprite is removed while its action is halfway
    // through a frame.
    run(0.05f);
    s->removeFromParent();
    run(0.5f);  // the sprite is gone at the end of the frame; its action must not outlive it
    // The sprite may no longer be touched, so there is nothing to compare: getting here without a
    // crash is the result.
    SUCCEED();
}

TEST_F(SpriteSheetKitTest, BadDocumentsAndNamesLogTheDocumentAndGiveAnEmptySprite) {
    writeFile("notjson.pshs", "{ \"format\": \"pshs\", ");
    writeFile("wrongformat.pshs", R"({"format": "plist", "version": 1, "sheets": {}})");
    writeFile("version2.pshs", R"({"format": "pshs", "version": 2, "sheets": {}})");
    // The rectangle has three numbers, one of them negative, where kDoc's have four.
    writeFile("badrect.pshs", R"({"format": "pshs", "version": 1,
        "sheets": {"walk": {"image": "walk.png", "sprites": {"f0": [0, 0, -16]}}}})");
    // Sprite f0 is valid here and in the zero-delay document, yet asking for it gives an empty
    // sprite: one bad animation spoils the whole document.
    writeFile("badframe.pshs", R"({"format": "pshs", "version": 1,
        "sheets": {"walk": {"image": "walk.png", "sprites": {"f0": [0, 0, 16, 32]}}},
        "animations": {"run": {"sheet": "walk", "frames": ["f0", "f9"], "delay": 0.1, "repeat": 0}}})");
    writeFile("zerodelay.pshs", R"({"format": "pshs", "version": 1,
        "sheets": {"walk": {"image": "walk.png", "sprites": {"f0": [0, 0, 16, 32]}}},
        "animations": {"run": {"sheet": "walk", "frames": ["f0"], "delay": 0, "repeat": 0}}})");
    writeFile("noimage.pshs", R"({"format": "pshs", "version": 1,
        "sheets": {"walk": {"image": "gone.png", "sprites": {"f0": [0, 0, 16, 32]}}}})");
    struct Case {
        const char* sprite;
        const char* sheet;
        const char* document;
        // The one entry expected in problems(). It is the document's path except when the image is
        // missing, where the image is named instead.
        const char* logged;
    };
    for (Case c : {Case{"f0", "walk", "missing.pshs", "missing.pshs"}, Case{"f0", "walk", "notjson.pshs", "notjson.pshs"},
                   Case{"f0", "walk", "wrongformat.pshs", "wrongformat.pshs"},
                   Case{"f0", "walk", "version2.pshs", "version2.pshs"}, Case{"f0", "walk", "badrect.pshs", "badrect.pshs"},
                   Case{"f0", "walk", "badframe.pshs", "badframe.pshs"},
                   Case{"f0", "walk", "zerodelay.pshs", "zerodelay.pshs"}, Case{"f0", "walk", "noimage.pshs", "gone.png"},
                   Case{"f0", "run", "walk.pshs", "walk.pshs"}, Case{"nope", "walk", "walk.pshs", "walk.pshs"},
                   Case{"f0", "walk", "../walk.pshs", "../walk.pshs"}}) {
        SCOPED_TRACE(std::string(c.document) + " " + c.sheet + "/" + c.sprite);
        // The list carries over between cases, so without this the exact comparison below would
        // also see earlier entries.
        clearProblemAssets();
        SheetSprite* s = SpriteSheetKit::createSprite(c.sprite, c.sheet, c.document);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getContentSize(), Size(0, 0));
        EXPECT_EQ(problems(), std::vector<std::string>{c.logged});
        // The game goes on using it as any sprite.
        SpriteSheetKit::prepareAnimation(s, "run", c.document);
        // None of the documents written here gives a playable "run": the two that name it are
        // rejected. The calls only have to survive twelve steps in the scene, and since the list
        // was compared before them, what they log is not checked.
        SpriteSheetKit::playAnimation(s);
        scene_->addChild(s);
        run(0.2f);
    }
}

TEST_F(SpriteSheetKitTest, DocumentIsParsedOnce) {
    SheetSprite* a = SpriteSheetKit::createSprite("f0", "walk", "walk.pshs");
    // This text is not JSON, so a second read would give an empty sprite and a logged problem.
    // Asking for f1 after f0 shows that the parsed document is kept, not just the one sprite.
    writeFile("walk.pshs", "broken now");
    SheetSprite* b = SpriteSheetKit::createSprite("f1", "walk", "walk.pshs");
    EXPECT_EQ(b->getContentSize(), Size(16, 32));
    // Both frames are cut from the same image, and the sprites share one texture object for it.
    EXPECT_EQ(a->getTexture(), b->getTexture());
    EXPECT_TRUE(problems().empty());
}
