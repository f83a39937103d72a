// Opaque images are decoded to the blitter's own format and drawn without blending. That must
// not show: the same seeded frames drawn with and without each shortcut are compared.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/backend/sdl/ImageDecode.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlGeometry.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "tools/sim/Simulator.h"

namespace fs = std::filesystem;

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// A PNG shot as RGBA.
Picture readShot(const std::string& file);

// The frame the script ends on, as RGBA, drawn with the fast path on or off; also how many of
// the textures loaded by then were found opaque.
Picture shotAfter(const std::string& script, hd::DrawShortcuts shortcuts, int* opaqueTextures = nullptr) {
    hd::setDrawShortcuts(shortcuts);
    std::string file = (fs::temp_directory_path() / ("hopdash-opaque-" + std::to_string(::getpid()) + ".png")).string();
    Picture p;
    {
        Simulator sim;
        for (std::size_t from = 0; from < script.size();) {
            std::size_t end = script.find(';', from);
            if (end == std::string::npos) end = script.size();
            sim.execute(script.substr(from, end - from));
            from = end + 1;
        }
        EXPECT_TRUE(sim.shot(file));
        if (opaqueTextures) {
            *opaqueTextures = 0;
            for (const char* name : {"bg2.png", "bg4.png", "bg6.png", "bg-rua.png", "hero.png", "brick1.png"})
                if (hd::Texture* t = hd::TextureCache::instance().find(name); t && t->hasNoTransparentPixel())
                    ++*opaqueTextures;
        }
    }
    hd::setDrawShortcuts({});
    p = readShot(file);
    fs::remove(file);
    return p;
}

Picture readShot(const std::string& file) {
    Picture p;
    std::string problem;
    FILE* f = std::fopen(file.c_str(), "rb");
    std::string bytes;
    if (f) {
        char buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        std::fclose(f);
    }
    SDL_Surface* rgba = hd::decodePngRgba(bytes, problem);
    if (!rgba) {
        ADD_FAILURE() << "the shot does not decode: " << problem;
        return p;
    }
    p.width = rgba->w;
    p.height = rgba->h;
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        p.rgba.insert(p.rgba.end(), row, row + rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    return p;
}

struct Scene {
    const char* name;
    const char* script;
};

// Menus, fades (the fast path must step aside while a picture fades), play, the pause menu over
// a frozen level, and the survival run's scrolling backdrops.
const Scene kScenes[] = {
    {"home menu", "wait 1.5"},
    {"level select fading in", "wait 1; scene level 1; frames 12"},
    {"level 1 in play", "scene level 1; wait 1; jump; wait 0.6"},
    {"level 1 pause menu", "scene level 1; wait 1; jump; wait 0.5; tap 920 606; wait 0.5"},
    {"level 9 after a death", "scene level 9; wait 0.5; jump; wait 3"},
    {"survival run", "scene survival; wait 1; jump; wait 4"},
    {"survival with a small surface", "surface 640 360; scene survival; wait 1; jump; wait 2"},
};

// The largest difference of one channel between two pictures, and how many pixels differ.
struct Difference {
    int most = 0;
    std::size_t pixels = 0;
    std::size_t first = 0;
};

Difference compare(const Picture& a, const Picture& b) {
    Difference d;
    for (std::size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); i += 4) {
        if (std::memcmp(&a.rgba[i], &b.rgba[i], 4) == 0) continue;
        if (d.pixels++ == 0) d.first = i / 4;
        for (int c = 0; c < 4; ++c) d.most = std::max(d.most, std::abs(a.rgba[i + c] - b.rgba[i + c]));
    }
    return d;
}

class OpaqueFastPath : public ::testing::TestWithParam<Scene> {};

// Copying an opaque image instead of blending it changes no bit of any picture.
TEST_P(OpaqueFastPath, OpaqueImagesCopiedDrawTheSamePictureAsBlended) {
    const Scene& scene = GetParam();
    Picture blended = shotAfter(scene.script, {true, false});
    Picture copied = shotAfter(scene.script, {true, true});
    ASSERT_FALSE(blended.rgba.empty());
    ASSERT_EQ(copied.width, blended.width);
    ASSERT_EQ(copied.height, blended.height);
    Difference d = compare(blended, copied);
    EXPECT_EQ(d.pixels, 0u) << scene.name << ": first at (" << d.first % blended.width << ", "
                            << d.first / blended.width << "), most " << d.most;
}

// The blitter's own format takes SDL's tuned alpha loop for translucent images, which rounds
// a little differently from its generic one: at most 4 of 255 on a channel (a pixel under two
// translucent layers, such as a glyph over its shadow, rounds twice), never more.
TEST_P(OpaqueFastPath, TheBlitterFormatChangesTranslucentEdgesByRoundingOnly) {
    const Scene& scene = GetParam();
    Picture before = shotAfter(scene.script, {false, false});
    Picture after = shotAfter(scene.script, {});
    ASSERT_FALSE(before.rgba.empty());
    ASSERT_EQ(after.rgba.size(), before.rgba.size());
    Difference d = compare(before, after);
    EXPECT_LE(d.most, 4) << scene.name << ": first at (" << d.first % before.width << ", "
                         << d.first / before.width << ")";
    EXPECT_LT(d.pixels, before.rgba.size() / 4 / 20) << scene.name << ": more than a twentieth of the picture moved";
}

INSTANTIATE_TEST_SUITE_P(Frames, OpaqueFastPath, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& info) {
                             std::string n;
                             for (const char* c = info.param.name; *c; ++c) n += std::isalnum(*c) ? *c : '_';
                             return n;
                         });

TEST(OpaqueFastPath, BackdropsAreFoundOpaqueAndNothingIsWithTheFastPathOff) {
    int opaque = 0;
    shotAfter("scene survival; wait 1", {}, &opaque);
    EXPECT_GT(opaque, 0) << "no backdrop was found opaque: the fast path is never taken";
    shotAfter("scene survival; wait 1", {true, false}, &opaque);
    EXPECT_EQ(opaque, 0);
}

// The desktop's software renderer keeps opaque images in its window's own format and copies
// them. Drawn here as the desktop draws: a translucent title, then a full-screen backdrop over
// it at the given opacity, read back from the window.
Picture desktopFrame(hd::DrawShortcuts shortcuts, uint8_t backdropAlpha) {
    hd::setDrawShortcuts(shortcuts);
    Picture p;
    SDL_Window* window = SDL_CreateWindow("opaque", 0, 0, 960, 640, SDL_WINDOW_HIDDEN);
    if (!window) {
        ADD_FAILURE() << "no window: " << SDL_GetError();
        return p;
    }
    std::string file = (fs::temp_directory_path() / ("hopdash-window-" + std::to_string(::getpid()) + ".png")).string();
    {
        auto backend = hd::SdlBackend::create(window, true);
        hd::ImageSize size;
        hd::TextureHandle title = backend->loadTexture(std::string(HOPDASH_RESOURCES) + "/home-text.png", size);
        hd::TextureHandle backdrop = backend->loadTexture(std::string(HOPDASH_RESOURCES) + "/bg4.png", size);
        EXPECT_TRUE(title && backdrop);
        EXPECT_EQ(backend->textureIsOpaque(backdrop), shortcuts.opaqueWithoutBlend);
        auto quad = [&](hd::TextureHandle t, float x0, float y0, float x1, float y1, uint8_t a) {
            // The image's top row at y0.
            hd::Quad q{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, 0, 1, 1, 0, 255, 255, 255, a};
            backend->drawQuads(t, &q, 1, hd::BlendMode::Alpha);
        };
        backend->beginFrame();
        quad(title, 100, 60, 100 + 560, 60 + 200, 255);
        quad(backdrop, 0, 0, 960, 640, backdropAlpha);
        EXPECT_TRUE(backend->saveFramePng(file));
        backend->endFrame();
    }
    SDL_DestroyWindow(window);
    hd::setDrawShortcuts({});
    p = readShot(file);
    fs::remove(file);
    return p;
}

TEST(OpaqueFastPath, TheWindowFormatDrawsTheSamePictureInTheSoftwareRenderer) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // as the desktop sets it
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // Opaque: copied, so exactly the same. Faded: both blend, by two of SDL's loops (the window
    // format's has no alpha to read), which may round a channel differently by one.
    const struct {
        uint8_t alpha;
        int most;
    } cases[] = {{255, 0}, {128, 1}, {30, 1}};
    for (const auto& c : cases) {
        Picture blended = desktopFrame({true, false}, c.alpha);
        Picture fast = desktopFrame({}, c.alpha);
        ASSERT_FALSE(blended.rgba.empty());
        ASSERT_EQ(fast.rgba.size(), blended.rgba.size());
        Difference d = compare(blended, fast);
        EXPECT_LE(d.most, c.most) << "backdrop at alpha " << int(c.alpha) << ": " << d.pixels << " pixels differ, first at ("
                                  << d.first % blended.width << ", " << d.first / blended.width << ")";
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(OpaqueFastPath, BlendIsDroppedOnlyForAnOpaqueImageAtFullOpacity) {
    // Two quads a draw: one of them fading makes the draw blend.
    hd::Quad solid[2];
    hd::Quad faded[2];
    faded[1].a = 254;
    hd::Quad tinted[2];
    for (auto& q : tinted) q.r = 90, q.b = 40;
    struct Case {
        hd::BlendMode asked;
        bool opaque;
        const hd::Quad* quads;
        SDL_BlendMode expected;
    } cases[] = {
        {hd::BlendMode::Alpha, true, solid, SDL_BLENDMODE_NONE},
        {hd::BlendMode::Alpha, true, tinted, SDL_BLENDMODE_NONE},
        {hd::BlendMode::Alpha, true, faded, SDL_BLENDMODE_BLEND},
        {hd::BlendMode::Alpha, false, solid, SDL_BLENDMODE_BLEND},
        {hd::BlendMode::Additive, true, solid, SDL_BLENDMODE_ADD},
        {hd::BlendMode::Multiply, true, solid, SDL_BLENDMODE_MUL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hd::blendFor(c.asked, c.opaque, c.quads, 2), c.expected)
            << "blend " << static_cast<int>(c.asked) << ", opaque " << c.opaque;
    hd::setDrawShortcuts({true, false});
    EXPECT_EQ(hd::blendFor(hd::BlendMode::Alpha, true, solid, 2), SDL_BLENDMODE_BLEND);
    hd::setDrawShortcuts({});
}

// A draw is skipped only when it cannot change a pixel: every quad fully transparent, and
// blended by alpha or added; a multiply darkens whatever its alpha.
TEST(OpaqueFastPath, OnlyDrawsThatChangeNoPixelAreSkipped) {
    hd::Quad hidden[2];
    for (auto& q : hidden) q.a = 0;
    hd::Quad nearlyHidden[2];
    for (auto& q : nearlyHidden) q.a = 0;
    nearlyHidden[1].a = 1;
    const struct {
        hd::BlendMode blend;
        const hd::Quad* quads;
        bool skipped;
    } cases[] = {
        {hd::BlendMode::Alpha, hidden, true},
        {hd::BlendMode::Additive, hidden, true},
        {hd::BlendMode::Multiply, hidden, false},
        {hd::BlendMode::Opaque, hidden, false},
        {hd::BlendMode::Alpha, nearlyHidden, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hd::drawsNothing(c.blend, c.quads, 2), c.skipped) << "blend " << static_cast<int>(c.blend);
    hd::setDrawShortcuts({true, false});
    EXPECT_FALSE(hd::drawsNothing(hd::BlendMode::Alpha, hidden, 2)) << "the slow path draws everything";
    hd::setDrawShortcuts({});
}

TEST(OpaqueFastPath, OneTranslucentPixelMakesAnImageTransparent) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 7, 5, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 20, 30, 255));
    EXPECT_TRUE(hd::hasNoTransparentPixel(s));
    SDL_Rect last{6, 4, 1, 1};  // the very last pixel, past any padding of the rows
    SDL_FillRect(s, &last, SDL_MapRGBA(s->format, 10, 20, 30, 254));
    EXPECT_FALSE(hd::hasNoTransparentPixel(s));
    SDL_FreeSurface(s);
}

}  // namespace
