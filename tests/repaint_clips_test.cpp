// On a backend that keeps its picture the Renderer paints what changed one rectangle at a time:
// each rectangle gets its own clip, taken off before the next (a canvas nests its clips in save
// and restore, so they must pair), is cleared unless a backdrop covers it, and is sent only the
// quads that reach it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

namespace {

// Says what the Renderer asked of it, one line a call; keeps its picture after the first frame.
class ClipLog : public hd::Backend {
public:
    std::vector<std::string> log;
    bool kept = false;

    hd::TextureHandle loadTexture(const std::string&, hd::ImageSize&) override { return 0; }
    bool reloadTexture(hd::TextureHandle, const std::string&, hd::ImageSize&) override { return false; }
    void freeTexture(hd::TextureHandle) override {}
    void setLinearFilter(hd::TextureHandle, bool) override {}
    void beginFrame() override { log.push_back("whole"); }
    bool keepsPicture() const override { return kept; }
    void beginPartialFrame() override { log.push_back("partial"); }
    void clip(const hd::PixelRect& r, bool covered) override {
        log.push_back("clip " + std::to_string(r.x) + (covered ? " covered" : " cleared"));
    }
    void unclip() override { log.push_back("unclip"); }
    void drawQuads(hd::TextureHandle, const hd::Quad*, std::size_t count, hd::BlendMode) override {
        log.push_back("draw " + std::to_string(count));
    }
    void endFrame() override { kept = true; }
    hd::ImageSize surfaceSize() const override { return {960, 640}; }
    bool saveFramePng(const std::string&) override { return false; }
};

// Small squares of plain colour, 10 units a side along the bottom of the screen, drawn in one
// batch: where each starts, and its red.
struct Square {
    float x;
    uint8_t red;
};
using Frame = std::vector<Square>;

void draw(hd::Renderer& renderer, const Frame& frame) {
    renderer.beginFrame();
    for (const Square& s : frame) renderer.fillRect(hd::Rect(s.x, 0, 10, 10), hd::Color3B{s.red, 0, 0}, 255);
    renderer.endFrame();
}

struct Case {
    const char* name;
    Frame before, after;
    std::vector<std::string> log;  // of the second frame
};

TEST(RepaintClips, PairUpAndEachRectangleGetsTheQuadsThatReachIt) {
    hd::Director::instance().reset();
    const Frame two = {{0, 50}, {200, 50}};
    const std::vector<Case> cases = {
        {"nothing changed: nothing clipped, nothing drawn", two, two, {"partial"}},
        {"one square moved: one rectangle, only the square in it", two, {{2, 50}, {200, 50}},
         {"partial", "clip 0 cleared", "draw 1", "unclip"}},
        {"both changed, far apart: a pass for each, with its own square", two, {{0, 90}, {200, 90}},
         {"partial", "clip 0 cleared", "draw 1", "unclip", "clip 198 cleared", "draw 1", "unclip"}},
        {"a square gone: its rectangle is still cleared, though nothing reaches it", two, {{0, 50}},
         {"partial", "clip 198 cleared", "unclip"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipLog backend;
        {
            hd::Renderer renderer(backend);
            draw(renderer, c.before);
            EXPECT_EQ(backend.log, (std::vector<std::string>{"whole", "draw 2"}));
            backend.log.clear();
            draw(renderer, c.after);
            EXPECT_TRUE(renderer.stats().partial);
        }
        EXPECT_EQ(backend.log, c.log);
    }
}

}  // namespace
