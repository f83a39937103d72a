// Turned pictures drawn by the software renderers (the simulator's shots, the desktop's software
// renderer): smooth outlines, no seams between the tiles of a turned block, and the same pixels
// in a partial frame as in a whole one.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "render_fixtures.h"

using namespace hd;
using hdtest::AssetTest;

namespace {

using RGBA = std::array<uint8_t, 4>;
constexpr RGBA kWhite{255, 255, 255, 255};

void drawAlone(Renderer& r, Node* n) {
    r.beginFrame();
    n->visit(r, Affine{}, 255);
    r.endFrame();
}

// The red channel of the whole frame (the pictures here are grey or white on black).
std::vector<int> reds(HeadlessBackend& b) {
    std::vector<uint32_t> argb;
    EXPECT_TRUE(b.copyFrame(argb));
    std::vector<int> out(argb.size());
    for (std::size_t i = 0; i < argb.size(); ++i) out[i] = static_cast<int>((argb[i] >> 16) & 255);
    return out;
}

class TurnedPictures : public AssetTest {};

}  // namespace

// A white square turned on black: along its outline the pixels take the share of them it covers,
// so the picture holds the square's area, and grey pixels run all round it. SDL's own triangles
// leave every pixel black or white. Faded, or with see-through pixels, it blends as much less.
TEST_F(TurnedPictures, OutlineOfATurnedSquareIsCoveredInPart) {
    writePng("white.png", 32, 32, [](int, int) { return kWhite; });
    writePng("half.png", 32, 32, [](int, int) { return RGBA{255, 255, 255, 128}; });
    HeadlessBackend backend;
    Renderer renderer(backend);
    struct Case {
        const char* file;
        uint8_t opacity;
        float share;  // of white where the square covers a pixel whole
    };
    for (const Case& c : {Case{"white.png", 255, 1.f}, Case{"white.png", 128, 128 / 255.f}, Case{"half.png", 255, 128 / 255.f}})
        for (float angle : {10.f, 30.f, 45.f, 77.f}) {
            SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.opacity) + ", " + std::to_string(angle));
            Sprite* s = Sprite::create(c.file);
            s->setScale(2);  // 64 x 64 units, one pixel a unit
            s->setPosition(480.3f, 320.6f);
            s->setRotation(angle);
            s->setOpacity(c.opacity);
            drawAlone(renderer, s);
            const std::vector<int> red = reds(backend);
            long partial = 0, sum = 0;
            for (int v : red) {
                partial += v > 0 && v < 255;
                sum += v;
            }
            // The outline is about 4 x 64 pixels long; most of them are cut by it.
            EXPECT_GT(partial, 150);
            EXPECT_NEAR(sum / 255.0, 64.0 * 64.0 * c.share, 64.0 * 64.0 * 0.01);
            EXPECT_NEAR(red[320 * 960 + 480], 255 * c.share, 2);  // the middle, covered whole
        }
}

// A turned block of touching tiles: each tile is its own quad, yet no seam shows between them,
// every pixel well inside the block is the tiles' full colour, and none well outside it is lit.
TEST_F(TurnedPictures, TouchingTilesOfATurnedBlockShowNoSeam) {
    writePng("tile.png", 16, 16, [](int, int) { return kWhite; });
    HeadlessBackend backend;
    Renderer renderer(backend);
    for (float angle : {7.f, 33.f, 45.f, 128.f}) {
        SCOPED_TRACE(angle);
        Sprite* s = Sprite::create("tile.png", Rect(0, 0, 32, 160));  // 2 x 10 tiles
        s->setRepeatWrap(true);
        s->setPosition(480.4f, 320.3f);
        s->setRotation(angle);
        drawAlone(renderer, s);
        const std::vector<int> red = reds(backend);
        const float c = std::cos(angle * 3.14159265f / 180), sn = std::sin(angle * 3.14159265f / 180);
        int inside = 0;
        for (int py = 0; py < 640; ++py)
            for (int px = 0; px < 960; ++px) {
                // The pixel's centre in the block's own frame (design y runs up, turns go clockwise).
                const float dx = px + 0.5f - 480.4f, dy = (640 - py - 0.5f) - 320.3f;
                const float lx = dx * c - dy * sn, ly = dx * sn + dy * c;
                const float margin = std::min(16 - std::fabs(lx), 80 - std::fabs(ly));
                const int v = red[static_cast<std::size_t>(py) * 960 + px];
                if (margin > 1.5f) {
                    ++inside;
                    ASSERT_EQ(v, 255) << "a seam at " << px << "," << py;
                } else if (margin < -1.5f) {
                    ASSERT_EQ(v, 0) << "lit outside at " << px << "," << py;
                }
            }
        EXPECT_GT(inside, 29 * 157 - 200);
    }
}

// Particles a few pixels across and pictures blended by adding light keep SDL's own drawing:
// smoothing them would cost more than it shows. Their pixels stay all or nothing.
TEST_F(TurnedPictures, TinyAndAddedPiecesKeepHardEdges) {
    writePng("white.png", 32, 32, [](int, int) { return kWhite; });
    HeadlessBackend backend;
    Renderer renderer(backend);
    struct Case {
        const char* what;
        float scale;
        BlendMode blend;
    };
    for (const Case& k : {Case{"a speck 3 pixels across", 3.f / 32, BlendMode::Alpha},
                          Case{"an added picture", 2.f, BlendMode::Additive}}) {
        SCOPED_TRACE(k.what);
        Sprite* s = Sprite::create("white.png");
        s->setScale(k.scale);
        s->setBlendMode(k.blend);
        s->setPosition(480.3f, 320.6f);
        s->setRotation(30);
        drawAlone(renderer, s);
        long lit = 0;
        for (int v : reds(backend)) {
            EXPECT_TRUE(v == 0 || v == 255) << v;
            lit += v == 255;
        }
        EXPECT_GT(lit, 0);
    }
}
