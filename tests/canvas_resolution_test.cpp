// The page's drawing buffer: the art's own pixels where the screen has as many or more, the
// screen's where it has fewer; fewer while frames come late, all again once there is room.
#include <gtest/gtest.h>

#include "common/CanvasResolution.h"

namespace {

struct BufferCase {
    const char* name;
    double cssW, cssH, ratio;
    CanvasResolution mode;
    bool lowered;
    int width, height;
    float density;
};

TEST(CanvasBuffer, HoldsTheArtsPixelsWhereTheScreenHasMore) {
    const BufferCase cases[] = {
        // The bench's view: screen and art agree.
        {"960x640 at 1", 960, 640, 1, CanvasResolution::Art, false, 960, 640, 1},
        // A desktop window: 1.25 screen pixels a design unit, the 1x art's detail.
        {"1200x800 at 1", 1200, 800, 1, CanvasResolution::Art, false, 960, 640, 1},
        {"1200x800 at 1, screen", 1200, 800, 1, CanvasResolution::Screen, false, 1200, 800, 1},
        // A phone held sideways: the @2x art drawn at its own pixels, not stretched to 1755x1170.
        {"phone 585x390 at 3", 585, 390, 3, CanvasResolution::Art, false, 1920, 1280, 2},
        {"phone 585x390 at 3, screen", 585, 390, 3, CanvasResolution::Screen, false, 1755, 1170, 2},
        {"phone 585x390 at 3, late", 585, 390, 3, CanvasResolution::Art, true, 960, 640, 2},
        // A large screen at 2: no finer than the @2x art.
        {"1440x960 at 2", 1440, 960, 2, CanvasResolution::Art, false, 1920, 1280, 2},
        // Fewer screen pixels than the 1x art: the screen's, late or not.
        {"585x390 at 1", 585, 390, 1, CanvasResolution::Art, false, 585, 390, 1},
        {"585x390 at 1, late", 585, 390, 1, CanvasResolution::Art, true, 585, 390, 1},
        // A canvas wider than 3:2 keeps its shape at the art's pixels a design unit.
        {"1500x800 at 1", 1500, 800, 1, CanvasResolution::Art, false, 1200, 640, 1},
        // Nothing to draw on yet.
        {"0x0", 0, 0, 2, CanvasResolution::Art, false, 0, 0, 1},
    };
    for (const BufferCase& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasBuffer b = chooseCanvasBuffer(c.cssW, c.cssH, c.ratio, c.mode, c.lowered);
        EXPECT_EQ(b.width, c.width);
        EXPECT_EQ(b.height, c.height);
        EXPECT_EQ(b.density, c.density);
    }
}

TEST(CanvasBuffer, ParsesTheResolutionsOfTheQuery) {
    CanvasResolution r = CanvasResolution::Art;
    EXPECT_TRUE(parseCanvasResolution("screen", r));
    EXPECT_EQ(r, CanvasResolution::Screen);
    EXPECT_TRUE(parseCanvasResolution("art", r));
    EXPECT_EQ(r, CanvasResolution::Art);
    EXPECT_FALSE(parseCanvasResolution("full", r));
    EXPECT_FALSE(parseCanvasResolution("", r));
    EXPECT_EQ(r, CanvasResolution::Art);
}

// Feeds frames of `interval` ms, each taking `work` ms; the frame at which lowered() changed, or -1.
int framesUntilChange(FrameBudget& b, int most, double interval, double work) {
    for (int i = 0; i < most; ++i)
        if (b.frame(interval, work)) return i;
    return -1;
}

TEST(FrameBudget, LowersOnLateFramesAndRaisesOnlyAfterRoom) {
    FrameBudget b;
    // A new screen's first frames read its pictures: passed over, however late.
    EXPECT_EQ(framesUntilChange(b, FrameBudget::kSettle, 120, 100), -1);
    // Frames on time, even with a late one now and then, keep the full resolution.
    EXPECT_EQ(framesUntilChange(b, 600, 16.7, 6), -1);
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(b.frame(16.7, 4));
        EXPECT_FALSE(b.frame(16.7, 4));
        EXPECT_FALSE(b.frame(34, 4));  // one in about thirty: under the bar
        for (int k = 0; k < 30; ++k) b.frame(16.7, 4);
    }
    EXPECT_FALSE(b.lowered());
    // A stall (a hidden page, a scene built) is no late frame, nor are two.
    for (int i = 0; i < FrameBudget::kLongGapsForSlow - 1; ++i) EXPECT_FALSE(b.frame(900, 4));
    EXPECT_FALSE(b.lowered());
    // Frames at 30 a second lower it at once, once the frames after the stall are passed over.
    EXPECT_EQ(framesUntilChange(b, 100, 33.4, 14), FrameBudget::kSettle + FrameBudget::kLateToLower - 1);
    EXPECT_TRUE(b.lowered());
    // On time but busy: not raised.
    EXPECT_EQ(framesUntilChange(b, 1200, 16.7, 9), -1);
    // On time with room: raised after the wait.
    EXPECT_EQ(framesUntilChange(b, 1200, 16.7, 2), FrameBudget::kFirstWait - 1);
    EXPECT_FALSE(b.lowered());
}

TEST(FrameBudget, FramesSlowerThanAStallOneAfterAnotherLowerIt) {
    // A phone that draws the full canvas in 300 ms: no stall, only a very slow machine.
    FrameBudget b;
    EXPECT_EQ(framesUntilChange(b, FrameBudget::kSettle, 16.7, 4), -1);
    EXPECT_EQ(framesUntilChange(b, 20, 300, 280), FrameBudget::kLongGapsForSlow + FrameBudget::kLateToLower - 2);
    EXPECT_TRUE(b.lowered());
}

TEST(FrameBudget, WaitsLongerEachTimeARaiseBringsLateFramesBack) {
    FrameBudget b;
    framesUntilChange(b, 100, 40, 10);
    ASSERT_TRUE(b.lowered());
    int wait = FrameBudget::kFirstWait;
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(framesUntilChange(b, 20000, 16.7, 2), wait - 1) << "round " << round;
        ASSERT_FALSE(b.lowered());
        // At the full resolution the frames are late again at once.
        EXPECT_EQ(framesUntilChange(b, 10, 40, 10), FrameBudget::kLateToLower - 1);
        wait *= 2;
    }
    // Late frames long after a raise do not lengthen the wait.
    EXPECT_EQ(framesUntilChange(b, 20000, 16.7, 2), wait - 1);
    EXPECT_EQ(framesUntilChange(b, 2000, 16.7, 2), -1);
    EXPECT_EQ(framesUntilChange(b, 10, 40, 10), FrameBudget::kLateToLower - 1);
    EXPECT_EQ(framesUntilChange(b, 20000, 16.7, 2), wait - 1);
}

}  // namespace
