// Every asset the game loads by name exists and loads through the engine's own loaders, and the
// sizes that decide play are what the courses were laid out for, at both pixel densities.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>

#include "engine/backend/sdl/ImageDecode.h"
#include "engine/backend/sdl/SdlMixerAudio.h"
#include "engine/base/Log.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/spritesheet/SpriteSheetKit.h"

using namespace hd;

namespace {

const char* const kImages[] = {
    "PowerStar.png", "ball-star.png", "bg-rua.png", "bg2.png", "bg4-bottom.png", "bg4-bottom2.png", "bg4.png",
    "bg6.png", "bglamp.png", "brick1.png", "brick2.png", "brick3.png", "brickback.png", "button-home-sel.png",
    "button-home.png", "button-mainmenu-sel.png", "button-mainmenu.png", "button-music-sel.png", "button-music.png",
    "button-resume-sel.png", "button-resume.png", "button-sound-sel.png", "button-sound.png", "button-sur-sel.png",
    "button-sur.png", "button-tryagain-sel.png", "button-tryagain.png", "crash1.png", "dragon.png",
    "gameover-bg.png", "gameover-text.png", "grape1.png", "hero.png", "home-ball.png",
    "home-button-play-sel.png", "home-button-play.png", "home-kelvar.png", "home-text.png", "home-thanrua.png",
    "home-vemo.png", "icon-vemo.png", "img-icon-pause-sel.png", "img-icon-pause.png", "img-list-sel.png",
    "img-list.png", "img-map-block-dis.png", "img-map-block-sel.png", "img-map-block.png",
    "img-nextLevel-sel.png", "img-nextLevel.png", "img-star0.png", "img-star1.png", "img-tryagain-sel.png",
    "img-tryagain.png", "level_btnnext.png", "level_btnnext_hv.png", "level_btnpre.png", "level_btnpre_hv.png",
    "lose_lupalose.png", "lose_lupawin.png", "lose_t.png", "lose_win.png", "mariostar.png", "ongrua1.png",
    "ongrua2.png", "pause_lupa.png", "pauset.png", "smallCube.png", "suv-bg1.png", "suv-bg2.png",
    "trex-icon.png", "ufo.png",
};

const char* const kSounds[] = {
    "home.mp3", "button.mp3", "jump.wav", "fall.wav", "break.mp3", "fail.mp3", "ok.mp3", "clearwave.mp3",
    "star.mp3", "comeon.mp3", "jump.mp3", "stand.mp3", "trexrun.mp3", "trex1.mp3", "trex2.mp3", "trex3.mp3",
};

struct SheetUse {
    const char* document;
    const char* sheet;
    std::vector<const char*> sprites;
    std::vector<const char*> animations;
};

const SheetUse kSheets[] = {
    {"vemo.pshs", "action", {"vemo-run3"}, {"run", "jump", "stand"}},
    {"animals.pshs", "mouse", {"muc1", "alien1", "thanlanbay1"}, {"run", "run_alien", "thanlanbay"}},
    {"trex.pshs", "run", {"trex1"}, {"run", "attack"}},
    {"nap-star.pshs", "star", {"star0", "star1", "star2", "star3", "star4", "star5"}, {}},
    {"FoxSheet.pshs", "khoi", {"ef4920"}, {"khoi"}},
};

// Run at the density the parameter gives: 1, the plain files, or 2, the "@2x" files.
class Assets : public ::testing::TestWithParam<float> {
protected:
    void SetUp() override {
        Director::instance().reset();
        FileUtils::setResourceRoot(HOPDASH_RESOURCES);
        TextureCache::instance().setContentScale(GetParam());
        clearProblemAssets();
    }
    void TearDown() override {
        ReleasePool::instance().drain();
        TextureCache::instance().setContentScale(1);
        Director::instance().reset();
    }
    static void expectNoProblems(const std::string& what) {
        EXPECT_TRUE(problemAssets().empty()) << what << ": " << (problemAssets().empty() ? "" : problemAssets()[0]);
        clearProblemAssets();
    }
};

}  // namespace

TEST_P(Assets, EveryImageDecodes) {
    for (const char* name : kImages) {
        Sprite* s = Sprite::create(name);
        EXPECT_GT(s->getContentSize().width, 0) << name;
        // The star total's icon (scale 2) and the home menu's switches (1.4) are only ever shown
        // enlarged, so they are read a density higher.
        const std::string n = name;
        const float enlarged = n == "mariostar.png" || n.rfind("button-sound", 0) == 0 || n.rfind("button-music", 0) == 0
                                   ? 2.f
                                   : 1.f;
        EXPECT_EQ(s->getTexture()->contentScale(), GetParam() * enlarged) << name << ": no file at this density";
        expectNoProblems(name);
    }
}

TEST_P(Assets, EveryFontParticleFileAndSpriteSheetLoads) {
    for (const char* font : {"hobo-24", "hobo-32", "hobo-64"}) {
        const std::string name = font;
        Label* l = Label::create("Tap to Jump !!! LEVEL: 12 ~{}", name + ".fnt");
        EXPECT_GT(l->getContentSize().width, 100) << font;
        // hobo-32 is shown enlarged ("GAME OVER" at scale 2), so its page is read a density higher.
        const float enlarged = name == "hobo-32" ? 2.f : 1.f;
        const Texture* page = TextureCache::instance().find(name + ".png");
        ASSERT_NE(page, nullptr) << font;
        EXPECT_EQ(page->contentScale(), GetParam() * enlarged) << font << ": no page at this density";
        expectNoProblems(font);
    }
    for (const char* plist : {"val_ef.plist", "square.plist", "starCrash.plist"}) {
        ParticleSystem::create(plist);
        expectNoProblems(plist);
    }
    for (const SheetUse& use : kSheets) {
        for (const char* sprite : use.sprites) {
            Sprite* s = SpriteSheetKit::createSprite(sprite, use.sheet, use.document);
            EXPECT_GT(s->getContentSize().width, 0) << use.document << " " << sprite;
            for (const char* animation : use.animations) {
                SpriteSheetKit::prepareAnimation(s, animation, use.document);
                SpriteSheetKit::playAnimation(s);
            }
        }
        expectNoProblems(use.document);
    }
}

TEST_P(Assets, EverySoundPlays) {
    SdlMixerAudio audio(HOPDASH_RESOURCES);
    if (!audio.hasDevice()) GTEST_SKIP() << "no audio device, not even SDL's dummy one";
    for (const char* name : kSounds) {
        if (std::string(name) == "home.mp3") continue;
        EXPECT_GE(audio.playEffect(name), 0) << name;
    }
    audio.playBackgroundMusic("home.mp3", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
}

TEST_P(Assets, SizesThatDecidePlay) {
    struct Case {
        const char* name;
        float width, height;  // 0: any
    };
    const Case cases[] = {
        {"hero.png", 24, 32},     {"brickback.png", 32, 32},  {"PowerStar.png", 64, 64},
        {"bg4.png", 960, 640},    {"bg6.png", 960, 640},      {"bg2.png", 960, 640},
        {"bg4-bottom.png", 960, 0}, {"suv-bg1.png", 960, 0},  {"suv-bg2.png", 960, 0},
        {"bg4-bottom2.png", 960, 0},
    };
    for (const Case& c : cases) {
        Size s = Sprite::create(c.name)->getContentSize();
        EXPECT_EQ(s.width, c.width) << c.name;
        if (c.height > 0) {
            EXPECT_EQ(s.height, c.height) << c.name;
        }
    }
    // The ground strip placed at (480, 55) has its walking surface at the floor line, 106.
    Sprite* ground = Sprite::create("bg4-bottom.png");
    ground->setPosition(480, 55);
    EXPECT_NEAR(ground->boundingBox().maxY(), 106, 4);
}

INSTANTIATE_TEST_SUITE_P(Density, Assets, ::testing::Values(1.f, 2.f),
                         [](const ::testing::TestParamInfo<float>& i) { return i.param == 1 ? "x1" : "x2"; });

// The dense file of every picture and font page is exactly twice the plain one, so the design
// size, and every rectangle cut from it (sheet frames, glyphs, tiles), is the same at both.
TEST(AssetDensities, DenseFilesAreTwiceThePlainOnes) {
    Director::instance().reset();
    FileUtils::setResourceRoot(HOPDASH_RESOURCES);
    std::vector<std::string> names(std::begin(kImages), std::end(kImages));
    for (const char* page : {"hobo-24.png", "hobo-32.png", "hobo-64.png", "vemo-sheet.png", "animals-sheet.png", "trex-sheet.png",
                             "nap-star.png", "FoxSheet.png"})
        names.emplace_back(page);
    std::vector<RefPtr<Texture>> held;
    std::vector<std::pair<int, int>> plain;
    std::vector<float> plainScale;
    for (const std::string& n : names) {
        Texture* t = TextureCache::instance().addImage(n);
        ASSERT_NE(t, nullptr) << n;
        held.emplace_back(t);
        plain.emplace_back(t->pixelWidth(), t->pixelHeight());
        plainScale.push_back(t->contentScale());  // 2 for a picture drawn enlarged
    }
    TextureCache::instance().setContentScale(2);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Texture& t = *held[i];
        EXPECT_EQ(t.contentScale(), 2 * plainScale[i]) << names[i];
        EXPECT_EQ(t.pixelWidth(), 2 * plain[i].first) << names[i];
        EXPECT_EQ(t.pixelHeight(), 2 * plain[i].second) << names[i];
        EXPECT_EQ(t.contentSize(), Size(static_cast<float>(plain[i].first) / plainScale[i],
                                        static_cast<float>(plain[i].second) / plainScale[i]))
            << names[i];
    }
    TextureCache::instance().setContentScale(1);
    held.clear();
    ReleasePool::instance().drain();
    Director::instance().reset();
}

// The "@4x" page of a font shown enlarged is drawn over the same layout as its "@2x" page: every
// glyph has as much ink, in the same place of its cell, so a label reads the same from either.
TEST(AssetFonts, EnlargedPageHasEveryGlyphWhereTheDensePageHasIt) {
    Director::instance().reset();
    FileUtils::setResourceRoot(HOPDASH_RESOURCES);
    std::shared_ptr<const BitmapFont> font = BitmapFont::load("hobo-32.fnt");
    ASSERT_NE(font, nullptr);
    struct Ink {
        double amount = 0, x = 0, y = 0;  // in design units: area, and the centre of the ink in the cell
    };
    std::string problem;
    SDL_Surface* pages[2] = {decodePngFileRgba(std::string(HOPDASH_RESOURCES) + "/hobo-32@2x.png", problem),
                             decodePngFileRgba(std::string(HOPDASH_RESOURCES) + "/hobo-32@4x.png", problem)};
    ASSERT_NE(pages[0], nullptr) << problem;
    ASSERT_NE(pages[1], nullptr) << problem;
    auto ink = [](SDL_Surface* page, int d, const Glyph& g) {
        Ink k;
        for (int y = g.y * d; y < (g.y + g.height) * d; ++y) {
            const auto* row = static_cast<const uint8_t*>(page->pixels) + y * page->pitch;
            for (int x = g.x * d; x < (g.x + g.width) * d; ++x) {
                const double a = row[4 * x + 3] / 255.0 / (d * d);
                k.amount += a;
                k.x += a * ((x + 0.5) / d - g.x);
                k.y += a * ((y + 0.5) / d - g.y);
            }
        }
        if (k.amount > 0) k.x /= k.amount, k.y /= k.amount;
        return k;
    };
    for (uint32_t c = 33; c <= 126; ++c) {
        const Glyph* g = font->glyph(c);
        ASSERT_NE(g, nullptr) << c;
        SCOPED_TRACE(std::string(1, static_cast<char>(c)));
        const Ink dense = ink(pages[0], 2, *g), quad = ink(pages[1], 4, *g);
        ASSERT_GT(dense.amount, 0);
        EXPECT_NEAR(quad.amount / dense.amount, 1, 0.08);
        EXPECT_NEAR(quad.x, dense.x, 0.25);
        EXPECT_NEAR(quad.y, dense.y, 0.25);
    }
    for (SDL_Surface* p : pages) SDL_FreeSurface(p);
}

// The message panel's figures stand at (120, 60) and (120, 64) in the 300 x 160 panel and bob 10
// up. Drawn where their pictures put them, they must sit in the middle of the panel and stay
// inside its outline (6 units thick at the sides, from 12 at the bottom, up to 154) all the bob long.
TEST(AssetPictures, PanelFiguresStayCentredInsideThePanelThroughTheirBob) {
    struct Case {
        const char* name;
        float x, y;  // the sprite's place in the panel
    } cases[] = {{"ongrua1", 120, 60}, {"ongrua2", 120, 64}};
    for (const Case& c : cases) {
        for (int density : {1, 2}) {
            std::string file = std::string(HOPDASH_RESOURCES) + "/" + c.name + (density == 2 ? "@2x.png" : ".png");
            SCOPED_TRACE(file);
            std::string problem;
            SDL_Surface* img = decodePngFileRgba(file, problem);
            ASSERT_NE(img, nullptr) << problem;
            int left = img->w, right = -1, top = img->h, bottom = -1;
            for (int y = 0; y < img->h; ++y) {
                const auto* row = static_cast<const uint8_t*>(img->pixels) + y * img->pitch;
                for (int x = 0; x < img->w; ++x) {
                    if (row[4 * x + 3] < 32) continue;  // the edge's faint antialiasing does not count
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            }
            const float d = static_cast<float>(density), w = img->w / d, h = img->h / d;
            SDL_FreeSurface(img);
            ASSERT_GE(right, left) << "an empty picture";
            // Into panel units, y up: the picture's top-left corner is at (x - w/2, y + h/2).
            const float x0 = c.x - w / 2 + left / d, x1 = c.x - w / 2 + (right + 1) / d;
            const float yTop = c.y + h / 2 - top / d, yBottom = c.y + h / 2 - (bottom + 1) / d;
            EXPECT_GE(x0, 6);
            EXPECT_LE(x1, 294);
            EXPECT_GE(yBottom, 12) << "the figure covers the panel's bottom border";
            EXPECT_LE(yTop + 10, 154) << "at the top of its bob the figure covers the top border";
            EXPECT_NEAR((x0 + x1) / 2, 150, 8) << "not centred across the panel";
            EXPECT_NEAR((yBottom + yTop + 10) / 2, 83, 8) << "not centred up and down over the bob";
        }
    }
}
