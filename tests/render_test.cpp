#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>

#include "engine/base/Random.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Layer.h"
#include "render_fixtures.h"

using namespace hd;
using hdtest::AssetTest;
using hdtest::RecordingBackend;

namespace {

using RGBA = std::array<uint8_t, 4>;
constexpr RGBA kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

RGBA pixel(HeadlessBackend& b, int x, int y) {
    RGBA c{};
    EXPECT_TRUE(b.readPixel(x, y, c.data())) << x << "," << y;
    return c;
}

// Draws one node on its own in a frame.
void drawAlone(Renderer& r, Node* n) {
    r.beginFrame();
    n->visit(r, Affine{}, 255);
    r.endFrame();
}

// A two-glyph font: 'A' advances 10, 'B' 12, the pair "AB" is kerned by -2; lines are 16 high.
const char* kTinyFont =
    "info face=\"Tiny\" size=16 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=1,1\n"
    "common lineHeight=16 base=13 scaleW=32 scaleH=16 pages=1 packed=0\n"
    "page id=0 file=\"tiny.png\"\n"
    "chars count=3\n"
    "char id=65 x=0 y=0 width=8 height=12 xoffset=1 yoffset=2 xadvance=10 page=0 chnl=15\n"
    "char id=66 x=8 y=0 width=10 height=12 xoffset=1 yoffset=2 xadvance=12 page=0 chnl=15\n"
    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=15\n"
    "kernings count=1\n"
    "kerning first=65 second=66 amount=-2\n";

std::string particlePlist(float duration, float lifespan, int maxParticles, const std::string& texture = "dot.png") {
    auto real = [](const char* k, float v) { return std::string("<key>") + k + "</key><real>" + std::to_string(v) + "</real>\n"; };
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n") +
           real("maxParticles", static_cast<float>(maxParticles)) + real("duration", duration) +
           real("particleLifespan", lifespan) + real("angle", 90) + real("speed", 50) + real("speedVariance", 10) +
           real("startParticleSize", 8) + real("finishParticleSize", -1) + real("startColorRed", 1) +
           real("startColorGreen", 1) + real("startColorBlue", 1) + real("startColorAlpha", 1) +
           real("finishColorAlpha", 0) + real("gravityy", -100) + real("emitterType", 0) +
           real("blendFuncSource", 770) + real("blendFuncDestination", 1) +
           "<key>textureFileName</key><string>" + texture + "</string>\n</dict></plist>\n";
}

}  // namespace

// ---- bad asset files ----

class RenderBadAssets : public AssetTest {};

TEST_F(RenderBadAssets, EachLogsOneLineNamingTheFileAndGivesAnEmptyNode) {
    writeFile("garbage.png", "this is not an image at all");
    writeSolidPng("whole.png", 32, 32);
    {
        std::ifstream in(path("whole.png"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        writeFile("truncated.png", bytes.substr(0, bytes.size() / 2));  // header intact, data cut
    }
    writeFile("bad.fnt", "common lineHeight=sixteen base=13\n");
    writeFile("nopage.fnt", "common lineHeight=16 base=13\nchar id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n");
    writeFile("bad.plist", "<plist><dict><key>maxParticles</key>");
    writeFile("notdict.plist", "<plist><array/></plist>");

    struct Case {
        std::string file;
        std::function<Node*()> make;
    };
    const std::vector<Case> cases = {
        {"missing.png", [] { return Sprite::create("missing.png"); }},
        {"garbage.png", [] { return Sprite::create("garbage.png"); }},
        {"truncated.png", [] { return Sprite::create("truncated.png", Rect(0, 0, 8, 8)); }},
        {"../outside.png", [] { return Sprite::create("../outside.png"); }},
        {"/etc/passwd", [] { return Sprite::create("/etc/passwd"); }},
        {"bad.fnt", [] { return Label::create("AB", "bad.fnt"); }},
        {"nopage.fnt", [] { return Label::create("AB", "nopage.fnt"); }},
        {"missing.fnt", [] { return Label::create("AB", "missing.fnt"); }},
        {"bad.plist", [] { return ParticleSystem::create("bad.plist"); }},
        {"notdict.plist", [] { return ParticleSystem::create("notdict.plist"); }},
        {"missing.plist", [] { return ParticleSystem::create("missing.plist"); }},
    };
    RecordingBackend backend;
    Renderer renderer(backend);  // images are decoded for real, as in the game
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        clearProblemAssets();
        Node* n = c.make();
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->getContentSize(), Size(0, 0));
        EXPECT_EQ(problems(), std::vector<std::string>{c.file});
        drawAlone(renderer, n);
        EXPECT_TRUE(backend.calls.empty());
    }
}

TEST_F(RenderBadAssets, LabelWithoutFontKeepsItsString) {
    Label* l = Label::create("SCORE 12", "missing.fnt");
    EXPECT_EQ(l->getString(), "SCORE 12");
    l->setString("SCORE 13");
    EXPECT_EQ(l->describeText(), "SCORE 13");
    EXPECT_EQ(l->getContentSize(), Size(0, 0));
}

TEST_F(RenderBadAssets, BrokenParticleSystemFinishesAndRemovesItself) {
    Node* parent = Node::create();
    ParticleSystem* ps = ParticleSystem::create("missing.plist");
    ps->setAutoRemoveOnFinish(true);
    parent->addChild(ps);
    EXPECT_FALSE(ps->isActive());
    ps->update(1.f / 60);
    EXPECT_TRUE(parent->getChildren().empty());
}

// ---- textures ----

class RenderTextures : public AssetTest {};

TEST_F(RenderTextures, EachFileIsLoadedOnceWhileInUse) {
    writeSolidPng("hero.png", 20, 10);
    RecordingBackend backend;
    Renderer renderer(backend);
    RefPtr<Sprite> a = Sprite::create("hero.png");
    RefPtr<Sprite> b = Sprite::create("hero.png", Rect(0, 0, 5, 5));
    EXPECT_EQ(a->getTexture(), b->getTexture());
    EXPECT_EQ(backend.textureCount(), 1u);
    EXPECT_EQ(a->getContentSize(), Size(20, 10));
    EXPECT_EQ(b->getContentSize(), Size(5, 5));
    a.reset();
    b.reset();
    ReleasePool::instance().drain();
    // The last holder gone, the image is freed.
    EXPECT_EQ(TextureCache::instance().find("hero.png"), nullptr);
    EXPECT_EQ(backend.textureCount(), 0u);
}

TEST_F(RenderTextures, ReloadAllKeepsTextureObjectsAndReadsTheFilesAgain) {
    writeSolidPng("bg.png", 8, 8);
    RecordingBackend backend;
    Renderer renderer(backend);
    RefPtr<Sprite> s = Sprite::create("bg.png");
    Texture* before = s->getTexture();
    writeSolidPng("bg.png", 16, 4);
    TextureCache::instance().reloadAll();
    EXPECT_EQ(s->getTexture(), before);
    EXPECT_EQ(before->pixelWidth(), 16);
    EXPECT_EQ(before->pixelHeight(), 4);
    EXPECT_EQ(backend.textureCount(), 1u);
    drawAlone(renderer, s);
    EXPECT_EQ(backend.calls.size(), 1u);
}

TEST_F(RenderTextures, SizesAreKnownWithoutABackend) {
    writeSolidPng("ground.png", 64, 24);
    Sprite* s = Sprite::create("ground.png");
    EXPECT_EQ(s->getContentSize(), Size(64, 24));
    EXPECT_EQ(s->describeImage(), "ground.png");
}

TEST_F(RenderTextures, ParticleBlendFactorsMapToTheNearestMode) {
    struct Case {
        int src, dst;
        BlendMode expected;
    };
    for (Case c : {Case{770, 771, BlendMode::Alpha}, Case{1, 771, BlendMode::Alpha}, Case{770, 1, BlendMode::Additive},
                   Case{1, 1, BlendMode::Additive}, Case{774, 0, BlendMode::Multiply}, Case{774, 771, BlendMode::Multiply},
                   Case{1, 0, BlendMode::Opaque}}) {
        EXPECT_EQ(blendModeFromGl(c.src, c.dst), c.expected) << c.src << "/" << c.dst;
    }
}

// ---- drawing: exact fit, sprites ----

class RenderDrawing : public AssetTest {
protected:
    // 16 x 8: left half red, right half blue.
    void writeHalves(const std::string& name) {
        writePng(name, 16, 8, [](int x, int) { return x < 8 ? kRed : kBlue; });
    }
};

// 16:9: the design screen whole at the surface's height (1.6875 pixels a unit), centred; the
// sides show the design plane beyond it, at the same scale. What keeps to the design screen is
// cut at its edges, whatever reaches past them.
TEST_F(RenderDrawing, DesignScreenIsShownWholeAndCentredOnAWiderSurface) {
    HeadlessBackend backend(1920, 1080);
    Renderer renderer(backend);
    renderer.beginFrame();
    renderer.fillRect(Rect(0, 0, 960, 640), Color3B{255, 0, 0}, 255);
    renderer.fillRect(Rect(0, 0, 10, 10), Color3B{0, 0, 255}, 255);  // bottom-left of the design screen
    renderer.fillRect(Rect(-80, 290, 70, 40), Color3B{0, 0, 255}, 255);  // on the left side, beyond it
    renderer.pushDrawArea(true);
    renderer.fillRect(Rect(-100, 300, 1200, 20), Color3B{0, 0, 0}, 255);  // a bar across: cut to 0..960
    renderer.popDrawArea();
    renderer.endFrame();
    EXPECT_EQ(pixel(backend, 152, 5), kRed);
    EXPECT_EQ(pixel(backend, 1767, 1077), kRed);
    EXPECT_EQ(pixel(backend, 147, 540), kBlack);  // beside the design screen: nothing drawn there
    EXPECT_EQ(pixel(backend, 1773, 540), kBlack);
    EXPECT_EQ(pixel(backend, 155, 1075), kBlue);  // y is flipped: design bottom is surface bottom
    // The cut bar (design y 300..320, surface row 557 its middle): black across the design
    // screen, nothing of it over the blue on the side.
    EXPECT_EQ(pixel(backend, 960, 557), kBlack);
    EXPECT_EQ(pixel(backend, 80, 557), kBlue);
    EXPECT_EQ(renderer.designToSurface({480, 320}), Vec2(960, 540));
    EXPECT_NEAR(renderer.designToSurface({0, 640}).x, 150, 1e-3);
    EXPECT_NEAR(renderer.designToSurface({0, 640}).y, 0, 1e-3);
}

// A backdrop fills a wider screen's sides with copies of itself, each mirrored against its
// neighbour (Mirror: the picture meets its own edge, no seam) or repeated as it is (Tile), and
// a taller screen's with its top and bottom rows carried on. The design screen stays as drawn.
TEST_F(RenderDrawing, ABackdropFillsTheSidesOfAScreenOfAnotherShape) {
    constexpr RGBA kGreen{0, 255, 0, 255}, kWhite{255, 255, 255, 255};
    // Red left half, blue right half; two green rows at the top, two white at the bottom.
    writePng("backdrop.png", 96, 64, [&](int x, int y) { return y < 2 ? kGreen : y >= 62 ? kWhite : x < 48 ? kRed : kBlue; });
    struct Case {
        int w, h;
        Sprite::ScreenFill fill;
        Vec2 at;  // a design point
        RGBA expected;
    };
    using F = Sprite::ScreenFill;
    const Case cases[] = {
        {3000, 640, F::Mirror, {-20, 320}, kRed},   // the copy beside the left edge, mirrored: red meets red
        {3000, 640, F::Mirror, {-700, 320}, kBlue},
        {3000, 640, F::Mirror, {980, 320}, kBlue},  // beside the right edge: blue meets blue
        {3000, 640, F::Mirror, {40, 320}, kRed},    // the design screen itself
        {3000, 640, F::Tile, {-20, 320}, kBlue},    // repeated as it is
        {3000, 640, F::Tile, {-700, 320}, kRed},
        {3000, 640, F::Tile, {980, 320}, kRed},
        {3000, 640, F::None, {-20, 320}, kBlack},   // a picture that does not fill leaves the sides
        {640, 1500, F::Mirror, {240, 900}, kGreen},  // above: the top rows carried on
        {640, 1500, F::Mirror, {720, -400}, kWhite},  // below: the bottom rows
        {640, 1500, F::Mirror, {240, 320}, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at " + std::to_string(c.at.x) + "," +
                     std::to_string(c.at.y) + " fill " + std::to_string(static_cast<int>(c.fill)));
        HeadlessBackend backend(c.w, c.h);
        Renderer renderer(backend);
        Sprite* s = Sprite::create("backdrop.png");
        s->setScale(10);
        s->setPosition(480, 320);
        s->setScreenFill(c.fill);
        drawAlone(renderer, s);
        Vec2 p = renderer.designToSurface(c.at);
        EXPECT_EQ(pixel(backend, static_cast<int>(p.x), static_cast<int>(p.y)), c.expected);
    }
}

TEST_F(RenderDrawing, RepeatedSpriteLargerThanItsImageTilesIt) {
    writeHalves("tile.png");
    HeadlessBackend backend;
    Renderer renderer(backend);
    Sprite* s = Sprite::create("tile.png", Rect(0, 0, 48, 8));
    s->setRepeatWrap(true);
    s->setAnchorPoint({0, 0});
    s->setPosition(100, 100);  // surface rows 532..539, columns 100..147
    drawAlone(renderer, s);
    for (int tile = 0; tile < 3; ++tile) {
        SCOPED_TRACE(tile);
        EXPECT_EQ(pixel(backend, 100 + 16 * tile + 2, 536), kRed);
        EXPECT_EQ(pixel(backend, 100 + 16 * tile + 13, 536), kBlue);
    }
    EXPECT_EQ(pixel(backend, 150, 536), kBlack);

    // Without repeat only the image itself is drawn.
    s->setRepeatWrap(false);
    drawAlone(renderer, s);
    EXPECT_EQ(pixel(backend, 102, 536), kRed);
    EXPECT_EQ(pixel(backend, 118, 536), kBlack);
}

// A wall of whole tiles: the image stretches so that a whole number of copies fills each axis,
// and the last column is the image's own right edge instead of a sliver of its left part.
TEST_F(RenderDrawing, RepeatWholeEndsEveryAxisOnWholeTiles) {
    writeHalves("tile.png");  // 16 x 8: red left half, blue right half
    struct Case {
        float width;
        int tiles;  // whole copies drawn
    } cases[] = {{52, 3}, {56, 4}, {40, 3}, {10, 1}};
    HeadlessBackend backend;
    Renderer renderer(backend);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Sprite* s = Sprite::create("tile.png", Rect(0, 0, c.width, 12));
        s->setRepeatWrap(true);
        s->setRepeatWhole(true);
        s->setAnchorPoint({0, 0});
        s->setPosition(100, 100);  // surface rows 528..539
        drawAlone(renderer, s);
        EXPECT_EQ(s->getContentSize(), Size(c.width, 12));
        const float tile = c.width / static_cast<float>(c.tiles);
        for (int k = 0; k < c.tiles; ++k) {
            SCOPED_TRACE(k);
            const float left = 100 + tile * static_cast<float>(k);
            EXPECT_EQ(pixel(backend, static_cast<int>(left + tile * 0.25f), 530), kRed);
            EXPECT_EQ(pixel(backend, static_cast<int>(left + tile * 0.75f), 530), kBlue);
        }
        EXPECT_EQ(pixel(backend, 100 + static_cast<int>(c.width) - 1, 530), kBlue);  // the last copy ends whole
        EXPECT_EQ(pixel(backend, 100 + static_cast<int>(c.width) - 1, 539), kBlue);
        EXPECT_EQ(pixel(backend, 100 + static_cast<int>(c.width) + 1, 536), kBlack);
    }
    // Plain repeat cuts the 52-wide wall in a red sliver.
    Sprite* plain = Sprite::create("tile.png", Rect(0, 0, 52, 8));
    plain->setRepeatWrap(true);
    plain->setAnchorPoint({0, 0});
    plain->setPosition(100, 100);
    drawAlone(renderer, plain);
    EXPECT_EQ(pixel(backend, 151, 536), kRed);
}

// A bar thinner than its tile keeps the tile's border at its own width on both sides, with the
// tile's face between, at any angle; the whole squeezed tile would shrink a 3-unit border to
// half a unit, which the pixels of a turned bar miss along long stretches. A turned bar's
// pixels blend the colours they cover, so each colour is weighed by its channel.
TEST_F(RenderDrawing, ThinTiledBarKeepsItsBorderOnBothSidesAtEveryAngle) {
    constexpr RGBA kGreen{0, 255, 0, 255};
    // 32 x 32: a 3-wide green left border, a red face, a 3-wide blue right border.
    writePng("bar.png", 32, 32, [&](int x, int) { return x < 3 ? kGreen : x >= 29 ? kBlue : kRed; });
    HeadlessBackend backend;
    Renderer renderer(backend);
    for (float angle : {0.f, 17.f, 30.f, 45.f, 90.f, 120.f, 160.f}) {
        SCOPED_TRACE(angle);
        Sprite* s = Sprite::create("bar.png", Rect(0, 0, 6, 128));
        s->setRepeatWrap(true);
        s->setRepeatWhole(true);
        s->setTileBorder({3, 0});
        s->setPosition(480, 320);
        s->setRotation(angle);
        drawAlone(renderer, s);
        EXPECT_EQ(s->getContentSize(), Size(6, 128));
        // Across the middle half of the bar, every row (or column, for a bar lying flatter than
        // 45 degrees) holds about a pixel of each border, on either side of the face.
        const float radians = angle * 3.14159265f / 180;
        const bool rows = std::fabs(std::cos(radians)) >= 0.7f;
        const float across = rows ? std::fabs(std::cos(radians)) : std::fabs(std::sin(radians));
        const float reach = 32 * across;
        int lines = 0;
        for (int k = static_cast<int>(-reach); k <= static_cast<int>(reach); ++k) {
            SCOPED_TRACE(k);
            float amount[3] = {0, 0, 0}, centre[3] = {0, 0, 0};  // red, green, blue
            for (int t = -80; t <= 80; ++t) {
                RGBA c = rows ? pixel(backend, 480 + t, 320 + k) : pixel(backend, 480 + k, 320 + t);
                for (int ch = 0; ch < 3; ++ch) amount[ch] += c[ch] / 255.f, centre[ch] += t * c[ch] / 255.f;
            }
            for (int ch = 0; ch < 3; ++ch) {
                ASSERT_GT(amount[ch], 0.5f) << "channel " << ch;
                centre[ch] /= amount[ch];
            }
            // One border unit across a line that crosses the bar at this slant.
            EXPECT_NEAR(amount[1], 1 / across, 0.4f);
            EXPECT_NEAR(amount[2], 1 / across, 0.4f);
            EXPECT_GT(amount[0], 3 / across - 0.5f);
            EXPECT_LT((centre[1] - centre[0]) * (centre[2] - centre[0]), 0) << "the face is not between the borders";
            ++lines;
        }
        EXPECT_GT(lines, 20);
    }
    // Wider than a sixth of the side, the border keeps its own 3 units: a 30-wide block shows
    // columns 0 to 2 green, 3 to 26 red, 27 to 29 blue.
    Sprite* wide = Sprite::create("bar.png", Rect(0, 0, 30, 32));
    wide->setRepeatWrap(true);
    wide->setRepeatWhole(true);
    wide->setTileBorder({3, 0});
    wide->setAnchorPoint({0, 0});
    wide->setPosition(100, 100);
    drawAlone(renderer, wide);
    for (auto [x, c] : {std::pair{100, kGreen}, {102, kGreen}, {103, kRed}, {126, kRed}, {127, kBlue}, {129, kBlue},
                        {130, kBlack}}) {
        EXPECT_EQ(pixel(backend, x, 530), c) << x;
    }
}

// A picture turned by a quarter is upright on the screen, yet turned: its top-left corner goes to
// the top right at 90 degrees (clockwise), not mirrored as a plain rectangle copy would draw it.
TEST_F(RenderDrawing, QuarterTurnsTurnThePictureAsOtherAnglesDo) {
    constexpr RGBA kGreen{0, 255, 0, 255}, kYellow{255, 255, 0, 255};
    // 16 x 16 in four quarters: red and blue on top, green and yellow below.
    writePng("quad.png", 16, 16, [&](int x, int y) { return y < 8 ? (x < 8 ? kRed : kBlue) : (x < 8 ? kGreen : kYellow); });
    struct Case {
        float angle;
        RGBA topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {{0, kRed, kBlue, kGreen, kYellow},     {89, kGreen, kRed, kYellow, kBlue},
                 {90, kGreen, kRed, kYellow, kBlue},    {180, kYellow, kGreen, kBlue, kRed},
                 {270, kBlue, kYellow, kRed, kGreen},   {-90, kBlue, kYellow, kRed, kGreen}};
    HeadlessBackend backend;
    Renderer renderer(backend);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Sprite* s = Sprite::create("quad.png");
        s->setScale(4);  // 64 x 64 around the surface's centre (480, 320)
        s->setPosition(480, 320);
        s->setRotation(c.angle);
        drawAlone(renderer, s);
        EXPECT_EQ(pixel(backend, 465, 305), c.topLeft);
        EXPECT_EQ(pixel(backend, 495, 305), c.topRight);
        EXPECT_EQ(pixel(backend, 465, 335), c.bottomLeft);
        EXPECT_EQ(pixel(backend, 495, 335), c.bottomRight);
    }
}

// On a dense surface the "@2x" file is drawn, at the same design size: the tile repeats every
// 16 units, not every 32 pixels, and the game sees the same content size as on a plain one.
TEST_F(RenderDrawing, DenseSurfaceDrawsTheDoubleDensityFileAtTheSameSize) {
    writeHalves("tile.png");
    writePng("tile@2x.png", 32, 16, [](int x, int) { return x < 16 ? kBlack : kBlue; });
    for (int density : {1, 2}) {
        SCOPED_TRACE(density);
        HeadlessBackend backend(960 * density, 640 * density);
        Renderer renderer(backend);
        Sprite* s = Sprite::create("tile.png", Rect(0, 0, 48, 8));
        s->setRepeatWrap(true);
        s->setAnchorPoint({0, 0});
        s->setPosition(100, 100);
        drawAlone(renderer, s);
        EXPECT_EQ(s->getContentSize(), Size(48, 8));
        EXPECT_EQ(s->getTexture()->contentScale(), density);
        EXPECT_EQ(s->getTexture()->contentSize(), Size(16, 8));
        const int row = (640 - 104) * density;
        for (int tile = 0; tile < 3; ++tile) {
            SCOPED_TRACE(tile);
            EXPECT_EQ(pixel(backend, (100 + 16 * tile + 2) * density, row), density == 1 ? kRed : kBlack);
            EXPECT_EQ(pixel(backend, (100 + 16 * tile + 13) * density, row), kBlue);
        }
    }
    TextureCache::instance().setContentScale(1);
}

// A picture with an "@4x" file is one the game draws enlarged: it is read a density above the
// surface's, and its design size stays the plain file's.
TEST_F(RenderDrawing, EnlargedPictureIsReadOneDensityHigher) {
    writeHalves("icon.png");
    writePng("icon@2x.png", 32, 16, [](int x, int) { return x < 16 ? kBlack : kBlue; });
    writePng("icon@4x.png", 64, 32, [](int x, int) { return x < 32 ? kRed : kBlack; });
    writeHalves("plain.png");
    writePng("plain@2x.png", 32, 16, [](int x, int) { return x < 16 ? kBlack : kBlue; });
    for (float density : {1.f, 2.f}) {
        SCOPED_TRACE(density);
        TextureCache::instance().setContentScale(density);
        Sprite* icon = Sprite::create("icon.png");
        Sprite* plain = Sprite::create("plain.png");
        EXPECT_EQ(icon->getTexture()->contentScale(), 2 * density);
        EXPECT_EQ(icon->getContentSize(), Size(16, 8));
        EXPECT_EQ(plain->getTexture()->contentScale(), density);  // no "@4x": read as before
        ReleasePool::instance().drain();
    }
    TextureCache::instance().setContentScale(1);
}

TEST_F(RenderDrawing, TilesFollowTheNodeTransformWhenRotatedAndScaled) {
    writeHalves("tile.png");
    RecordingBackend backend;
    Renderer renderer(backend);
    Sprite* s = Sprite::create("tile.png", Rect(4, 0, 40, 20));  // starts mid-tile
    s->setRepeatWrap(true);
    s->setPosition(480, 320);
    s->setRotation(90);
    s->setScale(2);
    drawAlone(renderer, s);
    // Columns: 4..16, 16..32, 32..44 -> 3; rows: 0..8, 8..16, 16..20 -> 3.
    EXPECT_EQ(backend.quadCount(), 9u);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const auto& c : backend.calls)
        for (const Quad& q : c.quads) {
            for (const Quad::Corner& p : q.corners) {
                minX = std::min(minX, p.x); maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y); maxY = std::max(maxY, p.y);
            }
            for (float t : {q.u0, q.u1, q.v0, q.v1}) {
                EXPECT_GE(t, 0.f); EXPECT_LE(t, 1.f);
            }
        }
    // Turned a quarter and doubled: 40 x 20 becomes 40 wide, 80 high around the centre.
    EXPECT_NEAR(minX, 460, 0.01); EXPECT_NEAR(maxX, 500, 0.01);
    EXPECT_NEAR(minY, 280, 0.01); EXPECT_NEAR(maxY, 360, 0.01);
}

TEST_F(RenderDrawing, FlipXMirrorsTheImageAndTintMultiplies) {
    writeHalves("tile.png");
    HeadlessBackend backend;
    Renderer renderer(backend);
    Sprite* s = Sprite::create("tile.png");
    s->setAnchorPoint({0, 0});
    s->setPosition(0, 632);  // top rows 0..7
    s->setFlipX(true);
    drawAlone(renderer, s);
    EXPECT_EQ(pixel(backend, 2, 4), kBlue);
    EXPECT_EQ(pixel(backend, 13, 4), kRed);
    s->setFlipX(false);
    s->setColor(Color3B{0, 0, 0});
    drawAlone(renderer, s);
    EXPECT_EQ(pixel(backend, 2, 4), kBlack);
}

TEST_F(RenderDrawing, ShotIsWrittenAsPng) {
    HeadlessBackend backend;
    Renderer renderer(backend);
    renderer.beginFrame();
    renderer.fillRect(Rect(0, 0, 960, 640), Color3B{0, 255, 0}, 255);
    renderer.endFrame();
    ASSERT_TRUE(backend.saveFramePng(path("shot.png")));
    Texture* t = TextureCache::instance().addImage("shot.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pixelWidth(), 960);
    EXPECT_EQ(t->pixelHeight(), 640);
}

// ---- labels ----

class RenderLabel : public AssetTest {
protected:
    void SetUp() override {
        AssetTest::SetUp();
        writeFile("tiny.fnt", kTinyFont);
        writeSolidPng("tiny.png", 32, 16);
    }
};

TEST_F(RenderLabel, SizeComesFromAdvancesKerningAndLineHeight) {
    struct Case {
        std::string text;
        Size size;
    };
    for (const Case& c : {Case{"AB", {20, 16}}, Case{"BA", {22, 16}}, Case{"A B", {27, 16}},
                          Case{"AB\nA", {20, 32}}, Case{"A\n\nA", {10, 48}}, Case{"", {0, 0}},
                          Case{"A?", {10, 16}} /* a glyph the font lacks takes no room */}) {
        Label* l = Label::create(c.text, "tiny.fnt");
        EXPECT_EQ(l->getContentSize(), c.size) << '"' << c.text << '"';
        EXPECT_EQ(l->getAnchorPoint(), Vec2(0.5f, 0.5f));
    }
    EXPECT_TRUE(problems().empty());
}

TEST_F(RenderLabel, SetStringResizesAndGlyphsCarryColourAndOpacity) {
    RecordingBackend backend;
    Renderer renderer(backend);
    Label* l = Label::create("A", "tiny.fnt");
    l->setString("AB");
    EXPECT_EQ(l->getContentSize(), Size(20, 16));
    l->setColor(Color3B{255, 200, 0});
    l->setOpacity(128);
    l->setAnchorPoint({0, 0});
    drawAlone(renderer, l);
    ASSERT_EQ(backend.calls.size(), 1u);  // both glyphs in one batch
    ASSERT_EQ(backend.quadCount(), 2u);
    for (const Quad& q : backend.calls[0].quads) {
        EXPECT_EQ(q.r, 255); EXPECT_EQ(q.g, 200); EXPECT_EQ(q.b, 0); EXPECT_EQ(q.a, 128);
    }
    // 'B' starts at the kerned pen (10 - 2) plus its x offset: x = 9 .. 19; its top is 2 below
    // the line's top: surface rows from 640 - 14 to 640 - 2.
    const Quad& b = backend.calls[0].quads[1];
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const Quad::Corner& p : b.corners) {
        minX = std::min(minX, p.x); maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y); maxY = std::max(maxY, p.y);
    }
    EXPECT_FLOAT_EQ(minX, 9); EXPECT_FLOAT_EQ(maxX, 19);
    EXPECT_FLOAT_EQ(minY, 626); EXPECT_FLOAT_EQ(maxY, 638);
    EXPECT_FLOAT_EQ(b.u0, 8.f / 32); EXPECT_FLOAT_EQ(b.u1, 18.f / 32);
}

// A font the game shows enlarged has a "@4x" page too, read a density above the surface's like an
// enlarged picture, so a label at scale 2 draws from it; the .fnt is the same, so are the sizes.
TEST_F(RenderLabel, EnlargedFontPageIsReadOneDensityHigherAtTheSameSize) {
    constexpr RGBA kGreen{0, 255, 0, 255};
    std::string font = kTinyFont;
    font.replace(font.find("tiny.png"), 8, "big.png");
    writeFile("big.fnt", font);
    writePng("big.png", 32, 16, [](int, int) { return kRed; });
    writePng("big@2x.png", 64, 32, [](int, int) { return kBlue; });
    writePng("big@4x.png", 128, 64, [](int, int) { return kGreen; });
    for (int density : {1, 2}) {
        SCOPED_TRACE(density);
        TextureCache::instance().setContentScale(static_cast<float>(density));
        HeadlessBackend backend(960 * density, 640 * density);
        Renderer renderer(backend);
        Label* big = Label::create("AB", "big.fnt");
        Label* plain = Label::create("AB", "tiny.fnt");
        EXPECT_EQ(TextureCache::instance().find("big.png")->contentScale(), 2 * density);
        EXPECT_EQ(TextureCache::instance().find("tiny.png")->contentScale(), 1);  // no "@2x" page: as before
        EXPECT_EQ(big->getContentSize(), plain->getContentSize());
        EXPECT_EQ(big->getContentSize(), Size(20, 16));
        big->setString("A");  // one glyph at (1, 2)-(9, 14) of a 10 x 16 label
        big->setScale(2);
        big->setPosition(480, 320);
        EXPECT_EQ(big->boundingBox().size, Size(20, 32));
        drawAlone(renderer, big);
        EXPECT_EQ(pixel(backend, 480 * density, 320 * density), density == 1 ? kBlue : kGreen);
        ReleasePool::instance().drain();
    }
    TextureCache::instance().setContentScale(1);
    EXPECT_TRUE(problems().empty());
}

// ---- particles ----

class RenderParticles : public AssetTest {
protected:
    void SetUp() override {
        AssetTest::SetUp();
        writeSolidPng("dot.png", 4, 4);
    }
};

TEST_F(RenderParticles, ShortSystemRemovesItselfAfterItsParticlesDie) {
    writeFile("puff.plist", particlePlist(0.1f, 0.2f, 20));
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    RefPtr<ParticleSystem> ps = ParticleSystem::create("puff.plist");
    ps->setAutoRemoveOnFinish(true);
    scene->addChild(ps);
    EXPECT_EQ(ps->getBlendMode(), BlendMode::Additive);
    int mostAlive = 0;
    int removedAtFrame = -1;
    for (int frame = 1; frame <= 60 && removedAtFrame < 0; ++frame) {
        Director::instance().step(1.f / 60);
        mostAlive = std::max(mostAlive, ps->getParticleCount());
        if (frame == 12) {
            EXPECT_FALSE(ps->isActive());  // 0.2 s: past its 0.1 s of emission
        }
        if (!ps->getParent()) removedAtFrame = frame;
    }
    EXPECT_GT(mostAlive, 5);
    // Emission ends after 0.1 s and the last particle lives 0.2 s more.
    EXPECT_GE(removedAtFrame, 17);
    EXPECT_LE(removedAtFrame, 20);
    EXPECT_TRUE(problems().empty());
}

TEST_F(RenderParticles, EndlessSystemKeepsEmittingAndFreezesWithItsScene) {
    writeFile("smoke.plist", particlePlist(-1, 0.5f, 30));
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    ParticleSystem* ps = ParticleSystem::create("smoke.plist");
    scene->addChild(ps);
    for (int i = 0; i < 120; ++i) Director::instance().step(1.f / 60);
    EXPECT_TRUE(ps->isActive());
    int alive = ps->getParticleCount();
    EXPECT_GT(alive, 20);
    EXPECT_LE(alive, 30);
    scene->onExit();  // what a pushed scene does to the one beneath
    Vec2 p0 = ps->particleWorldPosition(0);
    for (int i = 0; i < 30; ++i) Director::instance().step(1.f / 60);
    EXPECT_EQ(ps->particleWorldPosition(0), p0);
    scene->onEnter();
}

TEST_F(RenderParticles, FreeParticlesStayPutWhenTheEmitterMovesGroupedOnesFollow) {
    writeFile("trail.plist", particlePlist(-1, 2.f, 10));
    struct Case {
        ParticleSystem::PositionType type;
        bool followsParent, followsEmitter;
    };
    for (Case c : {Case{ParticleSystem::PositionType::Free, false, false},
                   Case{ParticleSystem::PositionType::Relative, true, false},
                   Case{ParticleSystem::PositionType::Grouped, true, true}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        RefPtr<Node> parent = Node::create();
        parent->setPosition(100, 100);
        ParticleSystem* ps = ParticleSystem::create("trail.plist");
        ps->setPositionType(c.type);
        ps->setPosition(50, 0);
        parent->addChild(ps);
        for (int i = 0; i < 30; ++i) ps->update(1.f / 60);
        ASSERT_GT(ps->getParticleCount(), 0);
        Vec2 before = ps->particleWorldPosition(0);
        ps->setPosition(80, 0);
        Vec2 afterEmitter = ps->particleWorldPosition(0);
        EXPECT_FLOAT_EQ(afterEmitter.x, before.x + (c.followsEmitter ? 30.f : 0.f));
        parent->setPosition(100, 300);
        Vec2 afterParent = ps->particleWorldPosition(0);
        EXPECT_FLOAT_EQ(afterParent.y, afterEmitter.y + (c.followsParent ? 200.f : 0.f));
    }
}

// The emitter spreads particles over a box with the effects stream: lifespan first, then x, then
// y. A build whose compiler draws x and y the other way round places every sparkle elsewhere.
// The particles fly straight up, so x stays where the spread put it.
TEST_F(RenderParticles, SpreadDrawsTheLifespanThenXThenY) {
    std::string plist = particlePlist(-1, 1.f, 4);
    const std::string spread =
        "<key>sourcePositionVariancex</key><real>100</real>\n<key>sourcePositionVariancey</key><real>100</real>\n";
    plist.insert(plist.find("<key>maxParticles"), spread);
    writeFile("spread.plist", plist);
    for (uint64_t seed : {7u, 8u, 9u}) {
        SCOPED_TRACE(seed);
        Random::seed(seed);
        RefPtr<ParticleSystem> ps = ParticleSystem::create("spread.plist");
        ps->update(0.3f);  // four a second: one particle
        ASSERT_EQ(ps->getParticleCount(), 1);
        Random::seed(seed);
        Random::effect01();  // the lifespan's draw
        const float x = 100 * Random::effectMinus1To1();
        EXPECT_NEAR(ps->particleWorldPosition(0).x, x, 1e-2);
    }
}

TEST_F(RenderParticles, DrawsOneQuadPerLiveParticleWithItsBlendMode) {
    writeFile("spark.plist", particlePlist(-1, 1.f, 16));
    RecordingBackend backend;
    Renderer renderer(backend);
    ParticleSystem* ps = ParticleSystem::create("spark.plist");
    for (int i = 0; i < 120; ++i) ps->update(1.f / 60);
    drawAlone(renderer, ps);
    EXPECT_EQ(backend.quadCount(), static_cast<std::size_t>(ps->getParticleCount()));
    EXPECT_EQ(backend.calls.at(0).blend, BlendMode::Additive);
    EXPECT_LE(ps->getParticleCount(), ps->getTotalParticles());
}
