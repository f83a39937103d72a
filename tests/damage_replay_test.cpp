// A partial frame played once per rectangle: each rectangle gets its own clip, taken off before
// the next (a canvas nests its clips in save and restore, so they must pair), and only the
// pieces that reach it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/DamageReplay.h"

namespace {

using hd::BlendMode;
using hd::PixelRect;
using hd::Quad;

class RecordingReplay : public hd::DamageReplay {
public:
    std::vector<std::string> log;

protected:
    void clipTo(const PixelRect& r, bool covered) override {
        log.push_back("clip " + std::to_string(r.x) + (covered ? " covered" : " cleared"));
    }
    void unclip() override { log.push_back("unclip"); }
};

// Two quads: one at x 0..10, one at x 200..210, both y 0..10.
std::vector<Quad> twoQuads() {
    std::vector<Quad> quads;
    for (float x : {0.f, 200.f}) quads.push_back(Quad{{{x, 10}, {x + 10, 10}, {x + 10, 0}, {x, 0}}});
    return quads;
}

struct Case {
    const char* name;
    std::vector<PixelRect> rects;
    bool covered;
    std::vector<std::string> log;          // clips, in order, with "draw N" for the quads sent
    bool keeps;                            // whether draws are kept for the end
};

TEST(DamageReplay, ClipsPairUpAndEachRectangleGetsThePiecesThatReachIt) {
    const std::vector<Case> cases = {
        {"no rectangle: nothing drawn, nothing clipped", {}, false, {}, true},
        {"one rectangle: clipped at once, drawn straight through", {{0, 0, 20, 20}}, false,
         {"clip 0 cleared", "draw 2", "unclip"}, false},
        {"two rectangles: one pass each, only what reaches it",
         {{0, 0, 20, 20}, {195, 0, 20, 20}}, true,
         {"clip 0 covered", "draw 1", "unclip", "clip 195 covered", "draw 1", "unclip"}, true},
        {"a rectangle nothing reaches is still cleared", {{0, 0, 20, 20}, {500, 300, 8, 8}}, false,
         {"clip 0 cleared", "draw 1", "unclip", "clip 500 cleared", "unclip"}, true},
    };
    const std::vector<Quad> quads = twoQuads();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingReplay replay;
        replay.begin(c.rects.data(), c.rects.size(), c.covered);
        EXPECT_EQ(replay.keeping(), c.keeps);
        auto draw = [&](hd::TextureHandle, const Quad*, std::size_t n, BlendMode, bool) {
            replay.log.push_back("draw " + std::to_string(n));
        };
        if (replay.keeping())
            replay.keep(1, quads.data(), quads.size(), BlendMode::Alpha);
        else
            draw(1, quads.data(), quads.size(), BlendMode::Alpha, true);
        replay.end(draw);
        EXPECT_EQ(replay.log, c.log);
        EXPECT_FALSE(replay.active());
    }
}

}  // namespace
