// The software renderer draws a blended piece that it keeps drawing stretched or tinted from a
// copy at that size and colour, made the second frame in a row. The copy must look as the piece
// drawn directly: the tint and the blend round once more, never more than a few steps.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlBackend.h"

namespace {

// The window's pixels after one frame of six pieces of a translucent picture, as ARGB.
std::vector<uint32_t> frame(hd::SdlBackend& backend, SDL_Window* window, hd::TextureHandle page, float scale,
                            uint8_t r, uint8_t alpha) {
    backend.beginFrame();
    for (int i = 0; i < 6; ++i) {
        const float x0 = 40.f + 140.f * i, y0 = 100, x1 = x0 + 64 * scale, y1 = y0 + 64 * scale;
        hd::Quad q{{{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}}, i / 6.f, 0, (i + 1) / 6.f, 1, r, 255, 255, alpha};
        backend.drawQuads(page, &q, 1, hd::BlendMode::Alpha);
    }
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    std::vector<uint32_t> pixels(960 * 640);
    SDL_RenderSetViewport(renderer, nullptr);
    EXPECT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 960 * 4), 0);
    backend.endFrame();
    return pixels;
}

int largestDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int most = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            most = std::max(most, std::abs(int((a[i] >> shift) & 255) - int((b[i] >> shift) & 255)));
    return most;
}

TEST(StretchCache, APieceDrawnFromItsCopyLooksAsDrawnDirectly) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("stretch", 0, 0, 960, 640, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(window) << SDL_GetError();
    {
        auto backend = hd::SdlBackend::create(window, true);
        hd::ImageSize size;
        hd::TextureHandle page = backend->loadTexture(std::string(HOPDASH_RESOURCES) + "/home-text.png", size);
        ASSERT_TRUE(page);
        struct Case {
            const char* what;
            float scale;
            uint8_t red, alpha;
        } cases[] = {{"stretched", 1.6f, 255, 255}, {"tinted", 1, 120, 255}, {"both, fading", 0.8f, 200, 140}};
        // A piece that changes size every frame (a label popping up) is never copied.
        for (int i = 0; i < 4; ++i) frame(*backend, window, page, 1.1f + 0.1f * i, 255, 255);
        EXPECT_EQ(backend->stretchedCopies(), 0u);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            std::vector<uint32_t> direct = frame(*backend, window, page, c.scale, c.red, c.alpha);
            frame(*backend, window, page, c.scale, c.red, c.alpha);  // the copies are made here
            std::vector<uint32_t> copied = frame(*backend, window, page, c.scale, c.red, c.alpha);
            EXPECT_GT(backend->stretchedCopies(), 0u) << "drawn without copies";
            EXPECT_LE(largestDifference(direct, copied), 3);
            EXPECT_NE(std::count(direct.begin(), direct.end(), 0xff000000u), long(direct.size())) << "nothing drawn";
        }
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
