// Pictures still on their way (the browser's background packs): a texture of one has its final
// size at once, waits without naming a problem, and is read when its file comes; the density
// picked never needs the other density's file.
#include <gtest/gtest.h>

#include "engine/render/AssetCatalogue.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "render_fixtures.h"

using namespace hd;

namespace {

class ComingPictures : public hdtest::AssetTest {
protected:
    void TearDown() override {
        AssetCatalogue::clear();
        TextureCache::instance().setContentScale(1);
        hdtest::AssetTest::TearDown();
    }
};

struct Case {
    const char* name;
    float scale;
    std::vector<const char*> present;   // written before the texture is asked for
    std::vector<const char*> expected;  // in the catalogue (14 x 10 at 1x, twice that above)
    const char* waitsFor;               // the file the texture is read from once it comes
    Size designSize;
};

class ComingPicturesTable : public ComingPictures, public ::testing::WithParamInterface<Case> {};

TEST_P(ComingPicturesTable, SizedAtOnceAndFilledWhenTheFileComes) {
    const Case& c = GetParam();
    TextureCache::instance().setContentScale(c.scale);
    auto pixels = [](const std::string& f) {
        int k = f.find("@4x") != std::string::npos ? 4 : f.find("@2x") != std::string::npos ? 2 : 1;
        return ImageSize{14 * k, 10 * k};
    };
    for (const char* f : c.present) writeSolidPng(f, pixels(f).width, pixels(f).height);
    for (const char* f : c.expected) AssetCatalogue::expect(f, pixels(f));

    Texture* t = TextureCache::instance().addImage(c.name);
    ASSERT_NE(t, nullptr);
    t->retain();
    EXPECT_TRUE(t->isPending());
    EXPECT_TRUE(TextureCache::instance().hasPending());
    EXPECT_EQ(TextureCache::instance().pendingFiles(), std::vector<std::string>{c.waitsFor});
    EXPECT_FLOAT_EQ(t->contentSize().width, c.designSize.width);
    EXPECT_FLOAT_EQ(t->contentSize().height, c.designSize.height);
    EXPECT_EQ(TextureCache::instance().loadArrived(), 1u);  // nothing has come yet
    EXPECT_TRUE(problems().empty());

    writeSolidPng(c.waitsFor, pixels(c.waitsFor).width, pixels(c.waitsFor).height);
    EXPECT_EQ(TextureCache::instance().loadArrived(), 0u);
    EXPECT_FALSE(t->isPending());
    EXPECT_FALSE(TextureCache::instance().hasPending());
    EXPECT_FLOAT_EQ(t->contentSize().width, c.designSize.width);
    EXPECT_EQ(t->pixelWidth(), pixels(c.waitsFor).width);
    EXPECT_TRUE(problems().empty());
    t->release();
}

INSTANTIATE_TEST_SUITE_P(
    Densities, ComingPicturesTable,
    ::testing::Values(
        Case{"a.png", 1, {}, {"a.png", "a@2x.png"}, "a.png", Size(14, 10)},
        // The double-density pack alone: the plain file is neither there nor needed.
        Case{"a.png", 2, {}, {"a.png", "a@2x.png"}, "a@2x.png", Size(14, 10)},
        // A picture shown enlarged is read a density up; its "@4x" file only has to be known.
        Case{"b.png", 1, {}, {"b.png", "b@2x.png", "b@4x.png"}, "b@2x.png", Size(14, 10)},
        Case{"b.png", 2, {}, {"b.png", "b@2x.png", "b@4x.png"}, "b@4x.png", Size(14, 10)},
        // The plain file is there already (the first pack), its double is still coming.
        Case{"c.png", 2, {"c.png"}, {"c@2x.png"}, "c@2x.png", Size(14, 10)}),
    [](const auto& info) { return std::string(1, info.param.name[0]) + "_at_" + std::to_string(int(info.param.scale)) + "x_" + std::to_string(info.index); });

TEST_F(ComingPictures, AFileNeitherThereNorExpectedIsStillNamedMissing) {
    AssetCatalogue::expect("other.png", {4, 4});
    EXPECT_EQ(TextureCache::instance().addImage("absent.png"), nullptr);
    EXPECT_EQ(problems(), std::vector<std::string>{"absent.png"});
}

TEST_F(ComingPictures, AComingFileIsNotReadAsBytesButCountsAsThere) {
    AssetCatalogue::expect("song.mp3", {});
    EXPECT_TRUE(FileUtils::exists("song.mp3"));
    EXPECT_FALSE(FileUtils::readFile("song.mp3").has_value());
    writeFile("song.mp3", "ID3");
    EXPECT_FALSE(AssetCatalogue::isComing("song.mp3"));
    EXPECT_EQ(FileUtils::readFile("song.mp3"), std::optional<std::string>("ID3"));
}

// A density change reloads a drawn texture: the new density's file may still be coming.
TEST_F(ComingPictures, ADensityChangeToAFileNotThereYetWaitsForIt) {
    hdtest::RecordingBackend backend;
    TextureCache::instance().attachBackend(&backend);
    writeSolidPng("d.png", 14, 10);
    AssetCatalogue::expect("d@2x.png", {28, 20});
    Texture* t = TextureCache::instance().addImage("d.png");
    ASSERT_NE(t, nullptr);
    t->retain();
    EXPECT_FALSE(t->isPending());
    EXPECT_NE(t->handle(), 0u);
    TextureCache::instance().setContentScale(2);
    EXPECT_TRUE(t->isPending());
    EXPECT_FLOAT_EQ(t->contentSize().width, 14);
    writeSolidPng("d@2x.png", 28, 20);
    EXPECT_EQ(TextureCache::instance().loadArrived(), 0u);
    EXPECT_NE(t->handle(), 0u);
    EXPECT_EQ(t->pixelWidth(), 28);
    EXPECT_TRUE(problems().empty());
    t->release();
    ReleasePool::instance().drain();
    TextureCache::instance().forgetBackend(&backend);
}

}  // namespace
