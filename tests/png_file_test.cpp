// Screenshots are written by our own PNG encoder: every pixel, alpha included, must come back
// exactly from any surface format SDL may hand it, with rows padded or not, and the file must
// pass the same structure check as the game's own pictures.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/backend/sdl/ImageDecode.h"
#include "engine/backend/sdl/PngFile.h"
#include "engine/render/PngCheck.h"

namespace {

struct Pixel {
    uint8_t r, g, b, a;
    bool operator==(const Pixel&) const = default;
};

// Reads one pixel of a surface in its own format and expands it to RGBA, so surfaces of different
// formats can be compared. The coordinates must lie inside the surface, as nothing here checks
// them.
Pixel pixelAt(SDL_Surface* s, int x, int y) {
    // Rows are stepped by pitch, not by width times pixel size: 33 pixels of three bytes fill 99
    // bytes, but a row padded to four takes 100.
    const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch;
    Uint32 v = 0;
    // Only the pixel's own bytes are copied into the zeroed word. Reading a whole Uint32 would
    // take in the neighbour's bytes, and run past the buffer at the last pixel.
    std::memcpy(&v, row + static_cast<std::size_t>(x) * s->format->BytesPerPixel, s->format->BytesPerPixel);
    Pixel p{};
    SDL_GetRGBA(v, s->format, &p.r, &p.g, &p.b, &p.a);
    return p;
}

// A surface of noise (translucent too where the format has alpha), or runs of one colour as a
// game frame has, so both the literal and the repeat paths of the compressor are taken.
SDL_Surface* picture(int w, int h, Uint32 format, bool noise, unsigned seed) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    if (!s) return nullptr;
    // The generator's sequence is fixed by its seed, so a failing case fails on the same pixels in
    // each run.
    std::mt19937 random(seed);
    // A new palette holds one colour throughout, so without these random entries the picture would
    // be flat and the test would prove little.
    if (s->format->palette) {
        std::vector<SDL_Color> colours(256);
        for (SDL_Color& c : colours) c = {Uint8(random()), Uint8(random()), Uint8(random()), 255};
        SDL_SetPaletteColors(s->format->palette, colours.data(), 0, 256);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Flat runs are blocks of 7 by 5 pixels. At x = 7, y = 0 the factor is 1, giving red
            // 7, green 5, blue 3 and alpha 1. The product is unsigned, so it wraps harmlessly on
            // large frames.
            const Uint32 v = noise ? static_cast<Uint32>(random()) : static_cast<Uint32>((x / 7 + y / 5) * 0x01030507u);
            Uint8* at = static_cast<Uint8*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch +
                        static_cast<std::size_t>(x) * s->format->BytesPerPixel;
            // With a palette this picks the nearest entry, so the stored colour may differ from
            // the one asked for.
            const Uint32 mapped = SDL_MapRGBA(s->format, Uint8(v), Uint8(v >> 8), Uint8(v >> 16), Uint8(v >> 24));
            std::memcpy(at, &mapped, s->format->BytesPerPixel);
        }
    // The caller owns the surface and must free it.
    return s;
}

}  // namespace

TEST(PngFile, EveryPixelComesBackFromEachSurfaceFormat) {
    struct Case {
        const char* what;
        int w, h;
        Uint32 format;
        bool noise;
    };
    const std::vector<Case> cases = {
        {"the frame's own format, noise", 97, 61, SDL_PIXELFORMAT_ARGB8888, true},
        {"RGBA bytes, as fixtures write them", 64, 40, SDL_PIXELFORMAT_RGBA32, true},
        {"three bytes a pixel, rows padded to four", 33, 17, SDL_PIXELFORMAT_RGB24, true},
        {"no alpha channel (opaque comes back)", 50, 30, SDL_PIXELFORMAT_XRGB8888, true},
        {"a palette", 40, 20, SDL_PIXELFORMAT_INDEX8, true},
        {"one pixel", 1, 1, SDL_PIXELFORMAT_ARGB8888, true},
        {"one long row", 3000, 1, SDL_PIXELFORMAT_ARGB8888, true},
        {"a whole frame of flat runs", 960, 640, SDL_PIXELFORMAT_ARGB8888, false},
        {"a large frame of noise (many bands and output blocks)", 1500, 900, SDL_PIXELFORMAT_ARGB8888, true},
        {"a height that is no whole number of bands", 70, 33, SDL_PIXELFORMAT_ARGB8888, true},
    };
    unsigned seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_Surface* source = picture(c.w, c.h, c.format, c.noise, seed++);
        ASSERT_NE(source, nullptr) << SDL_GetError();
        std::vector<uint8_t> png;
        ASSERT_TRUE(hd::encodePng(source, png)) << SDL_GetError();
        const std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
        hd::ImageSize size;
        std::string problem;
        EXPECT_TRUE(hd::checkPng(bytes, size, problem)) << problem;
        EXPECT_EQ(size.width, c.w);
        EXPECT_EQ(size.height, c.h);
        SDL_Surface* back = hd::decodePngRgba(bytes, problem);
        ASSERT_NE(back, nullptr) << problem;
        // The sizes must match before the loops below, which index both surfaces with the same
        // coordinates.
        ASSERT_EQ(back->w, c.w);
        ASSERT_EQ(back->h, c.h);
        const bool hasAlpha = source->format->Amask != 0;
        int wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                // The expected value is read back from the source, not from the generator, because
                // mapping to the format may already have changed it.
                Pixel want = pixelAt(source, x, y);
                if (!hasAlpha) want.a = 255;
                // The count rises only on a mismatch, and just the first three are printed, so a
                // broken large frame does not flood the log.
                if (!(pixelAt(back, x, y) == want) && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << " differs";
            }
        EXPECT_EQ(wrong, 0);
        SDL_FreeSurface(back);
        SDL_FreeSurface(source);
    }
}

TEST(PngFile, NothingToEncodeIsRefusedWithAReason) {
    // The vector starts filled so that the check for emptiness shows the encoder clears old output
    // when it refuses.
    std::vector<uint8_t> png{1, 2, 3};
    EXPECT_FALSE(hd::encodePng(nullptr, png));
    EXPECT_TRUE(png.empty());
    EXPECT_STRNE(SDL_GetError(), "");
}
