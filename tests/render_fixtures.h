// Shared set-up of the render and sprite-sheet tests: a temporary resource folder with small
// handmade asset files, and a backend that records what is drawn.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/spritesheet/SpriteSheetKit.h"

namespace hdtest {

// Draws like the headless backend and keeps every call.
class RecordingBackend : public hd::HeadlessBackend {
public:
    using HeadlessBackend::HeadlessBackend;
    // One drawQuads call, that is one batch: a label's two glyphs drawn together are one Call with
    // two quads.
    struct Call {
        hd::TextureHandle texture;
        std::vector<hd::Quad> quads;
        hd::BlendMode blend;
    };
    std::vector<Call> calls;

    // Clearing here rather than in endFrame keeps the last frame's calls readable after it ends,
    // until the next frame begins.
    void beginFrame() override {
        calls.clear();
        HeadlessBackend::beginFrame();
    }
    void drawQuads(hd::TextureHandle texture, const hd::Quad* quads, std::size_t count, hd::BlendMode blend) override {
        // The quads are copied because the pointer is the caller's and need not stay valid after
        // the call.
        calls.push_back({texture, std::vector<hd::Quad>(quads, quads + count), blend});
        HeadlessBackend::drawQuads(texture, quads, count, blend);
    }
    std::size_t quadCount() const {
        std::size_t n = 0;
        for (const auto& c : calls) n += c.quads.size();
        return n;
    }
};

// A fresh resource folder for each test; caches and logs start empty.
class AssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Read before the root is changed below, so that TearDown can put it back.
        previousRoot_ = hd::FileUtils::resourceRoot();
        std::string tmpl = (std::filesystem::temp_directory_path() / "hd-render-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs a writable buffer that
        // ends in a zero byte.
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        dir_ = buf.data();
        hd::FileUtils::setResourceRoot(dir_);
        // Tests reuse file names in different folders, so anything cached under a name could
        // otherwise answer for an earlier test's file.
        hd::BitmapFont::purgeCache();
        hd::SpriteSheetKit::purgeCache();
        hd::clearProblemAssets();
        hd::setLogQuiet(true);
    }
    void TearDown() override {
        // The order matters: the director is reset and the release pool drained first, so objects
        // waiting there are gone before the caches are purged.
        hd::Director::instance().reset();
        hd::ReleasePool::instance().drain();
        hd::BitmapFont::purgeCache();
        hd::SpriteSheetKit::purgeCache();
        hd::setLogQuiet(false);
        hd::clearProblemAssets();
        // The old root returns before the folder is deleted, so the resource root does not point
        // at a removed folder.
        hd::FileUtils::setResourceRoot(previousRoot_);
        std::filesystem::remove_all(dir_);
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    void writeFile(const std::string& name, const std::string& content) const {
        // The stream is a temporary, closed at the end of this statement, so the content can be
        // read back as soon as the function returns. Binary mode keeps the bytes as given.
        std::ofstream(path(name), std::ios::binary) << content;
    }
    // An image whose pixel (x, y) (from the top-left) has the colour colourAt(x, y).
    template <class F>
    void writePng(const std::string& name, int w, int h, F colourAt) const {
        // Four bytes a pixel, red first. The cast comes before the products so that they are
        // computed as size_t, not int.
        std::vector<uint8_t> px(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::array<uint8_t, 4> c = colourAt(x, y);
                // Rows follow each other from the top without padding: in an image 16 wide, pixel
                // (3, 2) starts at byte (2 * 16 + 3) * 4 = 140.
                std::copy(c.begin(), c.end(), px.begin() + (static_cast<std::size_t>(y) * w + x) * 4);
            }
        ASSERT_TRUE(hd::HeadlessBackend::writePng(path(name), w, h, px));
    }
    void writeSolidPng(const std::string& name, int w, int h) const {
        // Opaque white, so a tint multiplied onto it shows as the tint's own colour.
        writePng(name, w, h, [](int, int) { return std::array<uint8_t, 4>{255, 255, 255, 255}; });
    }
    std::vector<std::string> problems() const { return hd::problemAssets(); }

    std::string dir_;
    std::string previousRoot_;
};

}  // namespace hdtest
