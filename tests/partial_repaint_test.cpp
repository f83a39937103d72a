// A backend that keeps its picture is sent only what changed since the last frame. Whatever
// changes, the picture must come out as a whole repaint draws it: each frame is drawn twice,
// once as damage on a kept picture, once whole on another surface, and the two are compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "render_fixtures.h"
#include "tools/sim/Simulator.h"

namespace {

// Two headless surfaces behind one backend: `kept` keeps its picture and takes partial frames,
// `whole` is drawn whole. The Renderer draws on one of them at a time (drawOnWhole).
class TwinBackend : public hd::Backend {
public:
    TwinBackend(int w, int h) : kept(w, h), whole(w, h) { kept.setKeepsPicture(true); }
    ~TwinBackend() override { hd::TextureCache::instance().forgetBackend(this); }

    hd::HeadlessBackend kept, whole;
    bool drawOnWhole = false;

    hd::TextureHandle loadTexture(const std::string& path, hd::ImageSize& size) override {
        hd::TextureHandle h = kept.loadTexture(path, size);
        if (h) twinOf_[h] = whole.loadTexture(path, size);
        return h;
    }
    bool reloadTexture(hd::TextureHandle h, const std::string& path, hd::ImageSize& size) override {
        return kept.reloadTexture(h, path, size) && whole.reloadTexture(twinOf_[h], path, size);
    }
    void freeTexture(hd::TextureHandle h) override {
        kept.freeTexture(h);
        whole.freeTexture(twinOf_[h]);
        twinOf_.erase(h);
    }
    void setLinearFilter(hd::TextureHandle h, bool linear) override {
        kept.setLinearFilter(h, linear);
        whole.setLinearFilter(twinOf_[h], linear);
    }
    bool textureIsOpaque(hd::TextureHandle h) const override { return kept.textureIsOpaque(h); }
    bool keepsPicture() const override { return !drawOnWhole && kept.keepsPicture(); }
    void beginFrame() override { side().beginFrame(); }
    void beginCoveredFrame() override { side().beginCoveredFrame(); }
    void beginPartialFrame(const hd::PixelRect* rects, std::size_t count, bool covered) override {
        side().beginPartialFrame(rects, count, covered);
    }
    void drawTriangles(hd::TextureHandle t, const hd::Vertex* v, std::size_t nv, const int* idx, std::size_t ni,
                       hd::BlendMode blend) override {
        side().drawTriangles(drawOnWhole && t ? twinOf_[t] : t, v, nv, idx, ni, blend);
    }
    void endFrame() override { side().endFrame(); }
    hd::ImageSize surfaceSize() const override { return kept.surfaceSize(); }
    bool saveFramePng(const std::string& path) override { return side().saveFramePng(path); }
    void setSurfaceSize(int w, int h) {
        kept.setSurfaceSize(w, h);
        whole.setSurfaceSize(w, h);
    }

private:
    hd::HeadlessBackend& side() { return drawOnWhole ? whole : kept; }
    std::unordered_map<hd::TextureHandle, hd::TextureHandle> twinOf_;
};

struct Mismatch {
    std::size_t pixels = 0;
    int most = 0;  // largest difference of one channel
    int firstX = -1, firstY = -1;
    // Pixels that match no pixel around them in the whole repaint: something missed or drawn
    // twice. The others are a scaled picture cut by a clip, which SDL samples from a source
    // rectangle of its own, a pixel over at most.
    std::size_t unexplained = 0;
    int unexplainedX = -1, unexplainedY = -1;
};

int channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 255); }

// Whether pixel (x, y) of `kept` lies, channel by channel, within the range of the 3 by 3
// pixels around it in `whole` (give or take 2 of 255 for filtering).
bool resampled(const std::vector<uint32_t>& kept, const std::vector<uint32_t>& whole, int w, int h, int x, int y) {
    for (int shift = 0; shift < 32; shift += 8) {
        int lo = 255, hi = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int nx = std::clamp(x + dx, 0, w - 1), ny = std::clamp(y + dy, 0, h - 1);
                int c = channel(whole[static_cast<std::size_t>(ny) * w + nx], shift);
                lo = std::min(lo, c), hi = std::max(hi, c);
            }
        int c = channel(kept[static_cast<std::size_t>(y) * w + x], shift);
        if (c < lo - 2 || c > hi + 2) return false;
    }
    return true;
}

Mismatch compareSides(TwinBackend& twin) {
    std::vector<uint32_t> a, b;
    Mismatch m;
    if (!twin.kept.copyFrame(a) || !twin.whole.copyFrame(b) || a.size() != b.size()) {
        m.pixels = ~std::size_t{0};
        return m;
    }
    const int width = twin.kept.surfaceSize().width, height = twin.kept.surfaceSize().height;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
        if (m.pixels++ == 0) m.firstX = x, m.firstY = y;
        for (int shift = 0; shift < 32; shift += 8) m.most = std::max(m.most, std::abs(channel(a[i], shift) - channel(b[i], shift)));
        if (!resampled(a, b, width, height, x, y) && m.unexplained++ == 0) m.unexplainedX = x, m.unexplainedY = y;
    }
    return m;
}

// What a run of frames came to: how many were partial, and the worst frame against a whole repaint.
struct RunFigures {
    int frames = 0, partialFrames = 0, mismatchedFrames = 0;
    Mismatch worst;
    std::size_t unexplained = 0;  // over all frames
    int unexplainedFrame = -1, unexplainedX = -1, unexplainedY = -1;
    long long damagedPixels = 0;
    void add(const Mismatch& m, const hd::Renderer::Stats& s) {
        if (m.unexplained && !unexplained)
            unexplainedFrame = frames, unexplainedX = m.unexplainedX, unexplainedY = m.unexplainedY;
        unexplained += m.unexplained;
        ++frames;
        partialFrames += s.partial;
        damagedPixels += s.damagedPixels;
        if (m.pixels) ++mismatchedFrames;
        if (m.pixels > worst.pixels) worst = m;
    }
};

// Draws the frame as damage on the kept picture, then whole on the other surface; compares.
Mismatch drawTwice(TwinBackend& twin, const std::function<void()>& draw, hd::Renderer::Stats* stats = nullptr) {
    twin.drawOnWhole = false;
    draw();
    if (stats) *stats = hd::Director::instance().renderer()->stats();
    twin.drawOnWhole = true;
    draw();
    twin.drawOnWhole = false;
    return compareSides(twin);
}

bool haveAssets() { return std::filesystem::exists(std::string(HOPDASH_RESOURCES) + "/hero.png"); }

// ---- the real game ----

class PartialRepaintGame : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveAssets()) GTEST_SKIP() << "no generated assets under " << HOPDASH_RESOURCES;
    }
    void TearDown() override {
        hd::Director::instance().setBackend(nullptr);
        sim.reset();
        twin.reset();
    }
    void start(const SimOptions& options = {}) {
        sim = std::make_unique<Simulator>(options);
        twin = std::make_unique<TwinBackend>(options.surfaceWidth, options.surfaceHeight);
        hd::TextureCache::instance().attachBackend(twin.get());
        hd::Director::instance().setBackend(twin.get());
    }
    // Steps and draws `frames` frames, each compared with a whole repaint; taps on the given frames.
    void play(int frames, const std::vector<int>& taps = {}) {
        for (int f = 0; f < frames; ++f, ++frame) {
            for (int t : taps)
                if (t == frame) sim->jump();
            sim->frames(1);
            hd::Renderer::Stats s;
            Mismatch m = drawTwice(*twin, [] { hd::Director::instance().render(); }, &s);
            figures.add(m, s);
        }
    }
    std::unique_ptr<Simulator> sim;
    std::unique_ptr<TwinBackend> twin;
    RunFigures figures;
    int frame = 0;
};

// The same picture as a whole repaint, but for scaled pictures cut by a clip (see Mismatch);
// those stay a small share of the surface.
void expectSamePictures(const RunFigures& f, const char* what, int surfacePixels, bool mostlyPartial = true) {
    EXPECT_EQ(f.unexplained, 0u) << what << ": frame " << f.unexplainedFrame << " is wrong at (" << f.unexplainedX
                                 << ", " << f.unexplainedY << ")";
    EXPECT_LT(f.worst.pixels, static_cast<std::size_t>(surfacePixels / 50))
        << what << ": worst frame " << f.worst.pixels << " pixels off, by up to " << f.worst.most << ", first at ("
        << f.worst.firstX << ", " << f.worst.firstY << ")";
    if (mostlyPartial) {
        EXPECT_GT(f.partialFrames, f.frames / 2) << what << ": few frames were partial, nothing much was tested";
    }
    std::printf("%s: %d frames, %d partial, %d not bit-identical (worst %zu pixels, by up to %d)\n", what, f.frames,
                f.partialFrames, f.mismatchedFrames, f.worst.pixels, f.worst.most);
}

TEST_F(PartialRepaintGame, LevelOneFromItsReplayToItsResult) {
    std::string error;
    auto replay = Replay::load(std::string(HOPDASH_SOURCE_DIR) + "/tests/replays/level01.replay", error);
    ASSERT_TRUE(replay) << error;
    start({replay->seed});
    sim->startReplay(*replay);
    // Past the end of the replay: the result screen, its stars and zooming glyphs.
    play(replay->frames + 300, replay->taps);
    expectSamePictures(figures, "level 1 and its result", 960 * 640);
}

}  // namespace
