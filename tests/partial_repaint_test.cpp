// A backend that keeps its picture is sent only what changed since the last frame. Whatever
// changes, the picture must come out as a whole repaint draws it: each frame is drawn twice,
// once as damage on a kept picture, once whole on another surface, and the two are compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "render_fixtures.h"
#include "tools/sim/Simulator.h"
#include "engine/base/Ref.h"
#include "engine/render/FrameDamage.h"

namespace {

// Two surfaces behind one backend: `kept` keeps its picture and takes partial frames, `whole`
// is drawn whole. The Renderer draws on one of them at a time (drawOnWhole).
template <class Side>
class Twin : public hd::Backend {
public:
    Twin(std::unique_ptr<Side> keptSide, std::unique_ptr<Side> wholeSide)
        : keptSide_(std::move(keptSide)), wholeSide_(std::move(wholeSide)), kept(*keptSide_), whole(*wholeSide_) {}
    ~Twin() override { hd::TextureCache::instance().forgetBackend(this); }

protected:
    void destroySides() {
        keptSide_.reset();
        wholeSide_.reset();
    }

private:
    std::unique_ptr<Side> keptSide_, wholeSide_;

public:
    Side& kept;
    Side& whole;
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
    bool clipsStretchedCoverExactly() const override { return kept.clipsStretchedCoverExactly(); }
    void beginFrame() override { side().beginFrame(); }
    void beginCoveredFrame() override { side().beginCoveredFrame(); }
    void beginPartialFrame() override { side().beginPartialFrame(); }
    void clip(const hd::PixelRect& r, bool covered) override { side().clip(r, covered); }
    void unclip() override { side().unclip(); }
    void drawQuads(hd::TextureHandle t, const hd::Quad* quads, std::size_t count, hd::BlendMode blend) override {
        side().drawQuads(drawOnWhole && t ? twinOf_[t] : t, quads, count, blend);
    }
    void endFrame() override { side().endFrame(); }
    hd::ImageSize surfaceSize() const override { return kept.surfaceSize(); }
    bool saveFramePng(const std::string& path) override { return side().saveFramePng(path); }
    // The picture of one side, one 0xAARRGGBB (or 0xXXRRGGBB) word a pixel, and its width.
    virtual bool copy(bool keptSide, std::vector<uint32_t>& out, int& width) = 0;

private:
    Side& side() { return drawOnWhole ? whole : kept; }
    std::unordered_map<hd::TextureHandle, hd::TextureHandle> twinOf_;
};

class TwinBackend : public Twin<hd::HeadlessBackend> {
public:
    TwinBackend(int w, int h)
        : Twin(std::make_unique<hd::HeadlessBackend>(w, h), std::make_unique<hd::HeadlessBackend>(w, h)) {
        kept.setKeepsPicture(true);
    }
    void setSurfaceSize(int w, int h) {
        kept.setSurfaceSize(w, h);
        whole.setSurfaceSize(w, h);
    }
    bool copy(bool keptSide, std::vector<uint32_t>& out, int& width) override {
        width = kept.surfaceSize().width;
        return (keptSide ? kept : whole).copyFrame(out);
    }
};

struct Mismatch {
    std::size_t pixels = 0;
    int most = 0;  // largest difference of one channel
    int firstX = -1, firstY = -1;
};

int channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 255); }

// The desktop's software renderer, on two hidden windows.
class WindowTwin : public Twin<hd::SdlBackend> {
public:
    static std::unique_ptr<WindowTwin> create(int w, int h) {
        SDL_Window* a = SDL_CreateWindow("kept", 0, 0, w, h, SDL_WINDOW_HIDDEN);
        SDL_Window* b = SDL_CreateWindow("whole", 0, 0, w, h, SDL_WINDOW_HIDDEN);
        auto ka = a ? hd::SdlBackend::create(a, hd::RendererRequest::Software) : nullptr;
        auto kb = b ? hd::SdlBackend::create(b, hd::RendererRequest::Software) : nullptr;
        if (!ka || !kb) {
            ADD_FAILURE() << "no window or renderer: " << SDL_GetError();
            ka.reset(), kb.reset();
            if (a) SDL_DestroyWindow(a);
            if (b) SDL_DestroyWindow(b);
            return nullptr;
        }
        return std::unique_ptr<WindowTwin>(new WindowTwin(std::move(ka), std::move(kb), a, b));
    }
    ~WindowTwin() override {
        hd::TextureCache::instance().forgetBackend(this);
        destroySides();
        SDL_DestroyWindow(windows_[0]);
        SDL_DestroyWindow(windows_[1]);
    }
    SDL_Window* keptWindow() const { return windows_[0]; }
    void dump(const std::string& dir) {
        SDL_SaveBMP(SDL_GetWindowSurface(windows_[0]), (dir + "/kept.bmp").c_str());
        SDL_SaveBMP(SDL_GetWindowSurface(windows_[1]), (dir + "/whole.bmp").c_str());
    }
    bool copy(bool keptSide, std::vector<uint32_t>& out, int& width) override {
        SDL_Surface* s = SDL_GetWindowSurface(windows_[keptSide ? 0 : 1]);
        if (!s || s->format->BytesPerPixel != 4) return false;
        width = s->w;
        out.resize(static_cast<std::size_t>(s->w) * s->h);
        for (int y = 0; y < s->h; ++y)
            std::memcpy(&out[static_cast<std::size_t>(y) * s->w], static_cast<const uint8_t*>(s->pixels) + y * s->pitch,
                        static_cast<std::size_t>(s->w) * 4);
        // A window has no alpha: what its fourth byte holds is not shown.
        const uint32_t shown = s->format->Rmask | s->format->Gmask | s->format->Bmask;
        for (uint32_t& p : out) p &= shown;
        return true;
    }

private:
    WindowTwin(std::unique_ptr<hd::SdlBackend> a, std::unique_ptr<hd::SdlBackend> b, SDL_Window* wa, SDL_Window* wb)
        : Twin(std::move(a), std::move(b)), windows_{wa, wb} {}
    SDL_Window* windows_[2];
};

template <class Side>
Mismatch compareSides(Twin<Side>& twin) {
    std::vector<uint32_t> a, b;
    Mismatch m;
    int width = 0;
    if (!twin.copy(true, a, width) || !twin.copy(false, b, width) || a.size() != b.size()) {
        m.pixels = ~std::size_t{0};
        return m;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
        if (m.pixels++ == 0) m.firstX = x, m.firstY = y;
        for (int shift = 0; shift < 32; shift += 8) m.most = std::max(m.most, std::abs(channel(a[i], shift) - channel(b[i], shift)));
    }
    return m;
}

// What a run of frames came to: how many were partial, and the worst frame against a whole repaint.
struct RunFigures {
    int frames = 0, partialFrames = 0, mismatchedFrames = 0;
    Mismatch worst;
    int firstMismatch = -1;
    long long damagedPixels = 0;
    void add(const Mismatch& m, const hd::Renderer::Stats& s) {
        if (m.pixels && firstMismatch < 0) firstMismatch = frames;
        ++frames;
        partialFrames += s.partial;
        damagedPixels += s.damagedPixels;
        if (m.pixels) ++mismatchedFrames;
        if (m.pixels > worst.pixels) worst = m;
    }
};

// Draws the frame as damage on the kept picture, then whole on the other surface; compares.
template <class Side>
Mismatch drawTwice(Twin<Side>& twin, const std::function<void()>& draw, const hd::Renderer& renderer,
                   hd::Renderer::Stats& stats) {
    twin.drawOnWhole = false;
    draw();
    stats = renderer.stats();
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
            Mismatch m = drawTwice(*twin, [] { hd::Director::instance().render(); }, *hd::Director::instance().renderer(), s);
            figures.add(m, s);
        }
    }
    std::unique_ptr<Simulator> sim;
    std::unique_ptr<TwinBackend> twin;
    RunFigures figures;
    int frame = 0;
};

// The same picture as a whole repaint, bit for bit, every frame.
void expectSamePictures(const RunFigures& f, const char* what, bool mostlyPartial = true) {
    EXPECT_EQ(f.mismatchedFrames, 0) << what << ": frame " << f.firstMismatch << " first; the worst frame has "
                                     << f.worst.pixels << " pixels off, by up to " << f.worst.most << ", first at ("
                                     << f.worst.firstX << ", " << f.worst.firstY << ")";
    if (mostlyPartial) {
        EXPECT_GT(f.partialFrames, f.frames / 3) << what << ": few frames were partial, nothing much was tested";
    }
}

TEST_F(PartialRepaintGame, LevelOneFromItsReplayToItsResult) {
    std::string error;
    auto replay = Replay::load(std::string(HOPDASH_SOURCE_DIR) + "/tests/replays/level01.replay", error);
    ASSERT_TRUE(replay) << error;
    start({replay->seed});
    sim->startReplay(*replay);
    // Past the end of the replay: the result screen, its stars and zooming glyphs.
    play(replay->frames + 300, replay->taps);
    expectSamePictures(figures, "level 1 and its result");
    // Most of the surface is left alone in most frames, which is the point.
    EXPECT_LT(figures.damagedPixels / std::max(figures.partialFrames, 1), 960 * 640 / 4);
}

TEST_F(PartialRepaintGame, SurvivalRunThroughTheCatch) {
    start({7});
    sim->startSurvival();
    std::vector<int> taps;
    for (int f = 30; f < 900; f += 53) taps.push_back(f);
    play(900, taps);
    // The scrolling run repaints nearly everything: it must still be right, partial or not.
    expectSamePictures(figures, "survival run", false);
}

TEST_F(PartialRepaintGame, MenusFadesAndANewSurface) {
    start();
    play(150);             // home menu
    sim->tap({480, 300});  // on to the level list, through a fade
    play(120);
    sim->startLevel(3);
    play(200, {40, 90});
    // The host makes its surface again (textures reloaded): the next frame is whole.
    sim->surface(960, 640);
    twin->setSurfaceSize(960, 640);
    play(60, {500});
    expectSamePictures(figures, "menus and level 3");
}

// The home menu idles for as long as the player looks at it: most of its frames repaint only
// the few pictures that moved, and come out as whole repaints do.
TEST_F(PartialRepaintGame, TheIdleHomeMenuRepaintsOnlyWhatMoved) {
    start();
    play(90);  // its way in
    figures = RunFigures();
    play(600);
    expectSamePictures(figures, "the home menu");
    EXPECT_GT(figures.partialFrames, figures.frames * 3 / 4) << "the idle home menu is painted whole on most frames";
}

// On a surface of another size than the art every picture is stretched, the backdrop too, and
// a clip through it would sample it anew: such frames are drawn whole, and stay right.
TEST_F(PartialRepaintGame, AStretchedBackdropIsDrawnWhole) {
    start({1, "", "", 640, 360});
    sim->startLevel(2);
    play(120, {30});
    expectSamePictures(figures, "level 2 at 640 by 360", false);
}

// The desktop's own backend: SDL's software renderer keeps its picture in the window's surface;
// at 960 by 640 the art is drawn at its size, at 1200 by 800 all of it stretched.
class PartialRepaintWindow : public ::testing::TestWithParam<hd::ImageSize> {};

TEST_P(PartialRepaintWindow, LevelOneAndItsResultInTheSoftwareRenderersWindow) {
    if (!haveAssets()) GTEST_SKIP() << "no generated assets under " << HOPDASH_RESOURCES;
    // As the desktop sets it: otherwise SDL backs the window's surface with a GL renderer, whose
    // driver allocations the sanitizer build reports as leaks.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const hd::ImageSize size = GetParam();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    std::string error;
    auto replay = Replay::load(std::string(HOPDASH_SOURCE_DIR) + "/tests/replays/level01.replay", error);
    ASSERT_TRUE(replay) << error;
    RunFigures figures;
    {
        Simulator sim({replay->seed, "", "", size.width, size.height});
        auto twin = WindowTwin::create(size.width, size.height);
        ASSERT_TRUE(twin);
        hd::TextureCache::instance().attachBackend(twin.get());
        hd::Director::instance().setBackend(twin.get());
        sim.startReplay(*replay);
        std::size_t next = 0;
        for (int f = 0; f < replay->frames + 300; ++f) {
            while (next < replay->taps.size() && replay->taps[next] == f) sim.jump(), ++next;
            sim.frames(1);
            hd::Renderer::Stats s;
            // The window was covered and shown again: its picture is drawn whole.
            const bool exposed = f == 300;
            if (exposed) {
                SDL_Event e{};
                e.type = SDL_WINDOWEVENT;
                e.window.event = SDL_WINDOWEVENT_EXPOSED;
                e.window.windowID = SDL_GetWindowID(twin->keptWindow());
                SDL_PushEvent(&e);
            }
            Mismatch m = drawTwice(*twin, [] { hd::Director::instance().render(); }, *hd::Director::instance().renderer(), s);
            if (m.pixels && figures.firstMismatch < 0 && std::getenv("HD_PARTIAL_DUMP")) twin->dump(std::getenv("HD_PARTIAL_DUMP"));
            figures.add(m, s);
            if (exposed) {
                EXPECT_FALSE(s.partial) << "a frame after the window was exposed";
            } else if (f == 301) {
                EXPECT_TRUE(s.partial) << "the frame after a whole one";
            }
        }
        hd::Director::instance().setBackend(nullptr);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The window's renderer draws a tinted glyph from a copy from the second frame in a row it
    // is drawn (the tint rounded once, up to 3 of 255 on edges): a glyph left alone by partial
    // frames keeps its first drawing. Play itself matches bit for bit.
    EXPECT_GT(figures.firstMismatch < 0 ? 1 << 30 : figures.firstMismatch, 600) << "a frame in play differs";
    EXPECT_LE(figures.worst.most, 3) << "worst frame " << figures.worst.pixels << " pixels off, first at ("
                                     << figures.worst.firstX << ", " << figures.worst.firstY << ")";
    EXPECT_GT(figures.partialFrames, figures.frames / 2);
    std::printf("level 1 in a %dx%d window: %d frames, %d partial, %d not bit-identical (worst %zu pixels, by up to %d)\n",
                size.width, size.height, figures.frames, figures.partialFrames, figures.mismatchedFrames,
                figures.worst.pixels, figures.worst.most);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PartialRepaintWindow, ::testing::Values(hd::ImageSize{960, 640}, hd::ImageSize{1200, 800}),
                         [](const ::testing::TestParamInfo<hd::ImageSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// The stretched backdrop is drawn from a copy from its second frame on, so that a clip cuts it
// exactly; the copy must have the very pixels of the stretched blit it replaces.
TEST(PartialRepaintWindowCover, AStretchedBackdropsCopyHasThePixelsOfItsBlit) {
    if (!haveAssets()) GTEST_SKIP() << "no generated assets under " << HOPDASH_RESOURCES;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // as the desktop sets it (see above)
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    for (bool linear : {true, false}) {
        SDL_Window* window = SDL_CreateWindow("cover", 0, 0, 1200, 800, SDL_WINDOW_HIDDEN);
        ASSERT_TRUE(window) << SDL_GetError();
        std::vector<std::vector<uint32_t>> frames;
        {
            auto backend = hd::SdlBackend::create(window, hd::RendererRequest::Software);
            ASSERT_TRUE(backend);
            EXPECT_TRUE(backend->clipsStretchedCoverExactly());
            hd::ImageSize size;
            hd::TextureHandle bg = backend->loadTexture(std::string(HOPDASH_RESOURCES) + "/bg4.png", size);
            ASSERT_TRUE(bg && backend->textureIsOpaque(bg));
            backend->setLinearFilter(bg, linear);
            for (int f = 0; f < 3; ++f) {
                const hd::Quad cover{{{0, 800}, {1200, 800}, {1200, 0}, {0, 0}}, 0, 0, 1, 1};
                backend->beginCoveredFrame();
                backend->drawQuads(bg, &cover, 1, hd::BlendMode::Alpha);
                backend->endFrame();
                SDL_Surface* s = SDL_GetWindowSurface(window);
                ASSERT_TRUE(s && s->format->BytesPerPixel == 4);
                std::vector<uint32_t> px(static_cast<std::size_t>(s->w) * s->h);
                for (int y = 0; y < s->h; ++y)
                    std::memcpy(&px[static_cast<std::size_t>(y) * s->w], static_cast<const uint8_t*>(s->pixels) + y * s->pitch,
                                static_cast<std::size_t>(s->w) * 4);
                const uint32_t shown = s->format->Rmask | s->format->Gmask | s->format->Bmask;
                for (uint32_t& p : px) p &= shown;
                frames.push_back(std::move(px));
            }
        }
        SDL_DestroyWindow(window);
        // The first frame is the blit itself, the next ones the copy.
        EXPECT_TRUE(frames[0] == frames[1]) << (linear ? "linear" : "nearest") << ": the copy differs from the blit";
        EXPECT_TRUE(frames[1] == frames[2]) << (linear ? "linear" : "nearest");
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// ---- the tricky cases, drawn by hand ----

// A quad in surface pixels (the design screen is the surface here), on one of the fixture's
// textures: 0 none, 1 the opaque backdrop, 2 and 3 translucent sprites of 32 by 32.
struct Quad {
    int texture;
    float x, y, w, h;
    uint8_t alpha = 255;
    uint8_t red = 255;
    hd::BlendMode blend = hd::BlendMode::Alpha;
    float turn = 0;            // degrees, about (aboutX, aboutY), or the quad's centre when both are 0
    float aboutX = 0, aboutY = 0;
};
using Frame = std::vector<Quad>;

// Five touching tiles of a bar 32 wide and 160 long standing at (x, y), turned about its foot.
std::vector<Quad> turnedBar(int texture, float x, float y, float turn) {
    std::vector<Quad> tiles;
    for (int i = 0; i < 5; ++i)
        tiles.push_back({texture, x - 16, y + 32 * i, 32, 32, 255, 255, hd::BlendMode::Alpha, turn, x, y});
    return tiles;
}
Frame with(Frame f, const std::vector<Quad>& more) {
    f.insert(f.end(), more.begin(), more.end());
    return f;
}

// Between two frames: nothing, the sprite's file drawn anew and reloaded, or a new surface size.
enum class Event { None, ReloadSprite, Resize };

struct Case {
    const char* name;
    std::vector<Frame> frames;
    Event before_last = Event::None;  // happens before the last frame
    bool lastPartial = true;          // the last frame repaints only damage
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Quad kBackdrop{1, 0, 0, 960, 640};

const Case kCases[] = {
    {"a sprite moves", {{kBackdrop, {2, 100, 100, 32, 32}}, {kBackdrop, {2, 140, 104.5f, 32, 32}}}},
    {"a sprite leaves", {{kBackdrop, {2, 100, 100, 32, 32}, {3, 500, 300, 32, 32}}, {kBackdrop, {3, 500, 300, 32, 32}}}},
    {"a sprite appears", {{kBackdrop, {3, 500, 300, 32, 32}}, {kBackdrop, {3, 500, 300, 32, 32}, {2, 700, 50, 32, 32}}}},
    {"a batch is put in the middle",
     {{kBackdrop, {2, 100, 100, 32, 32}, {3, 600, 400, 32, 32}},
      {kBackdrop, {2, 100, 100, 32, 32}, {0, 300, 200, 50, 20, 128}, {3, 600, 400, 32, 32}}}},
    {"two batches swap", {{kBackdrop, {2, 100, 100, 32, 32}, {3, 110, 110, 32, 32}}, {kBackdrop, {3, 110, 110, 32, 32}, {2, 100, 100, 32, 32}}}},
    {"a tint and an opacity change", {{kBackdrop, {2, 100, 100, 32, 32}, {3, 800, 500, 32, 32}}, {kBackdrop, {2, 100, 100, 32, 32, 255, 40}, {3, 800, 500, 32, 32, 90}}}},
    {"nothing changes", {{kBackdrop, {2, 100, 100, 32, 32}}, {kBackdrop, {2, 100, 100, 32, 32}}}},
    {"a stretched sprite is cut by the damage",
     {{kBackdrop, {2, 200, 200, 150, 90}, {3, 180, 180, 32, 32}}, {kBackdrop, {2, 200, 200, 150, 90}, {3, 176, 181, 32, 32}}}},
    {"sprites far apart, each its own rectangle",
     {{kBackdrop, {2, 10, 10, 32, 32}, {2, 900, 10, 32, 32}, {2, 10, 590, 32, 32}, {2, 900, 590, 32, 32}, {3, 450, 300, 32, 32}},
      {kBackdrop, {2, 14, 10, 32, 32}, {2, 896, 10, 32, 32}, {2, 10, 586, 32, 32}, {2, 900, 594, 32, 32}, {3, 452, 302, 32, 32}}}},
    {"no backdrop: rectangles cleared to black",
     {{{2, 100, 100, 32, 32}, {0, 400, 300, 60, 60, 200}}, {{2, 120, 100, 32, 32}, {0, 400, 310, 60, 60, 200}}}},
    {"additive and multiplied pieces move",
     {{kBackdrop, {2, 100, 100, 64, 64, 255, 255, hd::BlendMode::Additive}, {3, 300, 100, 32, 32, 255, 255, hd::BlendMode::Multiply}},
      {kBackdrop, {2, 104, 100, 64, 64, 255, 255, hd::BlendMode::Additive}, {3, 300, 96, 32, 32, 255, 255, hd::BlendMode::Multiply}}}},
    {"a scene change", {{kBackdrop, {2, 100, 100, 32, 32}}, {{3, 0, 0, 960, 640, 200}, {2, 50, 50, 32, 32}}}, Event::None, false},
    {"a fade over everything",
     {{kBackdrop, {2, 100, 100, 32, 32}}, {kBackdrop, {2, 100, 100, 32, 32}, {0, 0, 0, 960, 640, 60}},
      {kBackdrop, {2, 100, 100, 32, 32}, {0, 0, 0, 960, 640, 120}}}, Event::None, false},
    {"a reloaded texture", {{kBackdrop, {2, 100, 100, 32, 32}}, {kBackdrop, {2, 100, 100, 32, 32}}}, Event::ReloadSprite, false},
    {"a resize", {{kBackdrop, {2, 100, 100, 32, 32}}, {kBackdrop, {2, 100, 100, 32, 32}}}, Event::Resize, false},
    {"a turned sprite turns and moves",
     {{kBackdrop, {2, 300, 200, 64, 64, 255, 255, hd::BlendMode::Alpha, 20}},
      {kBackdrop, {2, 303, 201.5f, 64, 64, 255, 255, hd::BlendMode::Alpha, 27.5f}}}},
    {"a turned opaque picture is cut by the damage",
     {{kBackdrop, {1, 200, 150, 300, 200, 255, 255, hd::BlendMode::Alpha, 12}, {2, 260, 210, 32, 32}},
      {kBackdrop, {1, 200, 150, 300, 200, 255, 255, hd::BlendMode::Alpha, 12}, {2, 266, 204, 32, 32}}}},
    // The damage of sprites far apart makes rectangles of their own, and each is sent only the
    // tiles of the bar that reach it.
    {"a turned bar of tiles under several rectangles",
     {with({kBackdrop, {3, 430, 95, 32, 32}, {3, 515, 205, 32, 32}}, turnedBar(2, 450, 100, 33)),
      with({kBackdrop, {3, 434, 99, 32, 32}, {3, 511, 203, 32, 32}}, turnedBar(2, 450, 100, 33))}},
    {"a turned bar of tiles turns", {with({kBackdrop}, turnedBar(2, 600, 200, -40)), with({kBackdrop}, turnedBar(2, 600, 200, -37))}},
};

class PartialRepaintCases : public hdtest::AssetTest, public ::testing::WithParamInterface<Case> {
protected:
    void writeSprite(uint8_t shade) {
        // Soft edges and a hole, so blending and filtering show.
        writePng("sprite.png", 32, 32, [shade](int x, int y) {
            int d = std::abs(x - 16) + std::abs(y - 16);
            return std::array<uint8_t, 4>{shade, static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8),
                                          static_cast<uint8_t>(d < 4 ? 0 : std::max(0, 255 - d * 8))};
        });
    }
};

TEST_P(PartialRepaintCases, DrawTheSamePictureAsAWholeRepaint) {
    const Case& c = GetParam();
    writePng("backdrop.png", 960, 640, [](int x, int y) {
        return std::array<uint8_t, 4>{static_cast<uint8_t>(x ^ y), static_cast<uint8_t>(x / 4), static_cast<uint8_t>(y * 3), 255};
    });
    writeSprite(250);
    writePng("other.png", 32, 32, [](int x, int y) {
        return std::array<uint8_t, 4>{40, 200, static_cast<uint8_t>(x * y), static_cast<uint8_t>(x * 8)};
    });
    TwinBackend twin(960, 640);
    hd::Renderer renderer(twin);
    hd::RefPtr<hd::Texture> textures[4] = {nullptr, hd::TextureCache::instance().addImage("backdrop.png"),
                                           hd::TextureCache::instance().addImage("sprite.png"),
                                           hd::TextureCache::instance().addImage("other.png")};
    ASSERT_TRUE(textures[1] && textures[2] && textures[3]);
    auto draw = [&](const Frame& f) {
        renderer.beginFrame();
        for (const Quad& q : f) {
            hd::Quad drawn{{}, 0, 0, 1, 1, q.red, 255, 255, q.alpha};
            const float xs[4] = {q.x, q.x + q.w, q.x + q.w, q.x}, ys[4] = {q.y + q.h, q.y + q.h, q.y, q.y};
            const bool ownCentre = q.aboutX == 0 && q.aboutY == 0;
            const float cx = ownCentre ? q.x + q.w / 2 : q.aboutX, cy = ownCentre ? q.y + q.h / 2 : q.aboutY;
            const float c = std::cos(q.turn * 3.14159265f / 180), s = std::sin(q.turn * 3.14159265f / 180);
            for (int i = 0; i < 4; ++i) {
                const float x = cx + (xs[i] - cx) * c + (ys[i] - cy) * s, y = cy - (xs[i] - cx) * s + (ys[i] - cy) * c;
                drawn.corners[i] = {x, 640 - y};
            }
            renderer.drawQuad(textures[q.texture].get(), drawn, q.blend);
        }
        renderer.endFrame();
    };
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
        const bool last = i + 1 == c.frames.size();
        if (last && c.before_last == Event::ReloadSprite) {
            writeSprite(10);
            hd::TextureCache::instance().reloadAll();
        }
        if (last && c.before_last == Event::Resize) twin.setSurfaceSize(960, 700);
        hd::Renderer::Stats stats;
        Mismatch m = drawTwice(twin, [&] { draw(c.frames[i]); }, renderer, stats);
        ASSERT_EQ(m.pixels, 0u) << c.name << ", frame " << i << ": first at (" << m.firstX << ", " << m.firstY
                                << "), by up to " << m.most;
        if (last) {
            EXPECT_EQ(stats.partial, c.lastPartial) << c.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, PartialRepaintCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string n;
                             for (const char* ch = info.param.name; *ch; ++ch) n += std::isalnum(*ch) ? *ch : '_';
                             return n;
                         });

}  // namespace
