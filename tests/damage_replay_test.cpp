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
using hd::Vertex;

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
std::vector<Vertex> twoQuads() {
    std::vector<Vertex> v;
    for (float x : {0.f, 200.f})
        for (auto [dx, dy] : {std::pair{0.f, 0.f}, {10.f, 0.f}, {10.f, 10.f}, {0.f, 10.f}}) {
            Vertex p{};
            p.x = x + dx;
            p.y = dy;
            v.push_back(p);
        }
    return v;
}
const std::vector<int> kQuadIndices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};

struct Case {
    const char* name;
    std::vector<PixelRect> rects;
    bool covered;
    std::vector<std::string> log;          // clips, in order, with "draw N" for the indices sent
    bool keeps;                            // whether draws are kept for the end
};

TEST(DamageReplay, ClipsPairUpAndEachRectangleGetsThePiecesThatReachIt) {
    const std::vector<Case> cases = {
        {"no rectangle: nothing drawn, nothing clipped", {}, false, {}, true},
        {"one rectangle: clipped at once, drawn straight through", {{0, 0, 20, 20}}, false,
         {"clip 0 cleared", "draw 12", "unclip"}, false},
        {"two rectangles: one pass each, only what reaches it",
         {{0, 0, 20, 20}, {195, 0, 20, 20}}, true,
         {"clip 0 covered", "draw 6", "unclip", "clip 195 covered", "draw 6", "unclip"}, true},
        {"a rectangle nothing reaches is still cleared", {{0, 0, 20, 20}, {500, 300, 8, 8}}, false,
         {"clip 0 cleared", "draw 6", "unclip", "clip 500 cleared", "unclip"}, true},
    };
    const std::vector<Vertex> v = twoQuads();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingReplay replay;
        replay.begin(c.rects.data(), c.rects.size(), c.covered);
        EXPECT_EQ(replay.keeping(), c.keeps);
        auto draw = [&](hd::TextureHandle, const Vertex*, std::size_t, const int*, std::size_t n, BlendMode, bool) {
            replay.log.push_back("draw " + std::to_string(n));
        };
        if (replay.keeping())
            replay.keep(1, v.data(), v.size(), kQuadIndices.data(), kQuadIndices.size(), BlendMode::Alpha);
        else
            draw(1, v.data(), v.size(), kQuadIndices.data(), kQuadIndices.size(), BlendMode::Alpha, true);
        replay.end(draw);
        EXPECT_EQ(replay.log, c.log);
        EXPECT_FALSE(replay.active());
    }
}

}  // namespace
