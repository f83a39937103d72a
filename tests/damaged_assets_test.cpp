// Damaged asset files: each is named once and the game goes on without it. Cut and garbled
// images never reach a decoder that could loop, and numbers out of range or of the wrong type in
// fonts, particle definitions and sprite-sheet documents are reported with their key.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlMixerAudio.h"
#include "engine/render/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PngCheck.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Layer.h"
#include "render_fixtures.h"
#include "tools/sim/Simulator.h"

using namespace hd;
using hdtest::AssetTest;
using hdtest::RecordingBackend;
namespace fs = std::filesystem;

namespace {

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

uint32_t be32(const std::string& b, std::size_t at) {
    auto u = [&](std::size_t i) { return uint32_t(static_cast<unsigned char>(b[at + i])); };
    return (u(0) << 24) | (u(1) << 16) | (u(2) << 8) | u(3);
}

// Makes the CRC of the chunk at `at` match its bytes again.
void fixCrc(std::string& png, std::size_t at) {
    uint32_t len = be32(png, at);
    uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = at + 4; i < at + 8 + len; ++i) {
        c ^= static_cast<unsigned char>(png[i]);
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    c ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) png[at + 8 + len + i] = static_cast<char>(c >> (24 - 8 * i));
}

// The same PNG with the pixel data of its first IDAT zeroed and its CRC made to match again:
// every chunk is whole, but the compressed stream is nonsense.
std::string withGarbledPixels(std::string png) {
    for (std::size_t at = 8; at + 12 <= png.size();) {
        uint32_t len = be32(png, at);
        if (png.compare(at + 4, 4, "IDAT") == 0) {
            std::fill(png.begin() + static_cast<long>(at + 8), png.begin() + static_cast<long>(at + 8 + len), '\0');
            fixCrc(png, at);
            return png;
        }
        at += 12 + len;
    }
    return png;
}

// A copy of the game's assets in which one file is replaced.
class DamagedResources {
public:
    DamagedResources(const std::string& name, const std::string& bytes) {
        std::string tmpl = (fs::temp_directory_path() / "hd-damaged-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) dir_ = tmpl;
        fs::copy(HOPDASH_RESOURCES, dir_, fs::copy_options::recursive);
        std::ofstream(dir_ + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
    }
    ~DamagedResources() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

const std::string kTitle = std::string(HOPDASH_RESOURCES) + "/home-text.png";

}  // namespace

// ---- images ----

class DamagedImages : public AssetTest {};

// The title image starts with a bKGD chunk, where a cut once sent the decoder into a loop.
// Cut anywhere up to its first pixel data and at the end of each chunk after it, and decoded
// for real: every cut is named, none hangs (the child is killed after a minute otherwise).
TEST_F(DamagedImages, APngCutAnywhereIsNamedAndNeverHangsTheDecoder) {
    const std::string whole = readBytes(kTitle);
    ASSERT_GT(whole.size(), 100u);
    std::vector<std::size_t> cuts;
    for (std::size_t n = 0; n <= 80; ++n) cuts.push_back(n);
    for (std::size_t at = 8; at + 12 <= whole.size(); at += 12 + be32(whole, at)) {
        cuts.push_back(at + 4);
        cuts.push_back(at + 12 + be32(whole, at) - 1);  // all but the last CRC byte
    }
    auto everyCutIsNamed = [&] {
        ::alarm(60);
        RecordingBackend backend;
        TextureCache::instance().attachBackend(&backend);
        int named = 0, tried = 0;
        for (std::size_t n : cuts) {
            if (n >= whole.size()) continue;
            ++tried;
            writeFile("cut.png", whole.substr(0, n));
            clearProblemAssets();
            bool refused = TextureCache::instance().addImage("cut.png") == nullptr;
            if (refused && problemAssets() == std::vector<std::string>{"cut.png"}) ++named;
            else std::fprintf(stderr, "cut at %zu was not refused and named\n", n);
            ReleasePool::instance().drain();
        }
        TextureCache::instance().forgetBackend(&backend);
        return named == tried;
    };
    EXPECT_EXIT(std::exit(everyCutIsNamed() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(DamagedImages, CheckSaysWhatIsWrong) {
    const std::string whole = readBytes(kTitle);
    std::string badCrc = whole;
    badCrc[40] ^= 1;  // a byte of the bKGD data
    std::string huge = whole;
    huge.replace(16, 4, std::string("\x00\x01\x00\x00", 4));  // 65536 wide
    fixCrc(huge, 8);
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        {"no signature", "GIF89a", "no PNG signature"},
        {"cut inside bKGD", whole.substr(0, 43), "cut short"},
        {"no IEND", whole.substr(0, whole.size() - 12), "no IEND"},
        {"damaged byte", badCrc, "wrong CRC"},
        {"too large", huge, "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageSize size;
        std::string problem;
        EXPECT_FALSE(checkPng(c.bytes, size, problem));
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    }
    ImageSize size;
    std::string problem;
    ASSERT_TRUE(checkPng(whole, size, problem)) << problem;
    EXPECT_GT(size.width, 0);
}

// The check's CRC takes eight bytes a round: every length and start offset around that round
// must give the bit-by-bit CRC, and one flipped bit anywhere must change it.
TEST(PngCrc, MatchesTheBitwiseCrcAtEveryLengthAndOffset) {
    const unsigned char check[] = "123456789";
    EXPECT_EQ(crc32(check, 9), 0xCBF43926u);  // the published check value of CRC-32
    EXPECT_EQ(crc32(check, 0), 0u);
    std::vector<unsigned char> bytes(64);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 37 + 11);
    auto bitwise = [](const unsigned char* p, std::size_t n) {
        uint32_t c = 0xFFFFFFFFu;
        for (std::size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        return c ^ 0xFFFFFFFFu;
    };
    for (std::size_t from = 0; from < 8; ++from)
        for (std::size_t n = 0; from + n <= bytes.size(); ++n)
            ASSERT_EQ(crc32(&bytes[from], n), bitwise(&bytes[from], n)) << "from " << from << ", " << n << " bytes";
    const uint32_t whole = crc32(bytes.data(), bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] ^= 0x10;
        EXPECT_NE(crc32(bytes.data(), bytes.size()), whole) << "bit flipped in byte " << i;
        bytes[i] ^= 0x10;
    }
}

// An image whose chunks are whole passes the check; only decoding finds it broken. In the
// simulator that happens at the first picture, and it must be listed like any missing asset.
TEST(DamagedImagesInPlay, AnImageFirstDecodedAtAShotIsReportedMissing) {
    DamagedResources res("home-text.png", withGarbledPixels(readBytes(kTitle)));
    SimOptions o;
    o.resources = res.dir();
    setLogQuiet(true);
    Simulator sim(o);
    EXPECT_TRUE(sim.state()["missingAssets"].empty()) << "the structure is sound: nothing to say yet";
    std::string shot = res.dir() + "/shot.png";
    EXPECT_EQ(sim.execute("shot " + shot), "ok " + shot);
    EXPECT_EQ(sim.state()["missingAssets"], nlohmann::json::array({"home-text.png"}));
    sim.frames(60);
    EXPECT_EQ(sim.state()["scene"], "HomeScene");
    setLogQuiet(false);
}

// Pixels that will not decode behind sound checksums: said once per file, not once per sprite
// drawn with it at every visit of the level list (98 libpng lines a visit).
TEST(DamagedImagesInPlay, AnImageThatWillNotDecodeIsSaidOncePerRun) {
    const std::string name = "img-map-block-dis.png";
    DamagedResources res(name, withGarbledPixels(readBytes(std::string(HOPDASH_RESOURCES) + "/" + name)));
    SimOptions o;
    o.resources = res.dir();
    setLogQuiet(false);
    ::testing::internal::CaptureStderr();
    {
        Simulator sim(o);
        const std::string shot = res.dir() + "/shot.png";
        for (int visit = 0; visit < 2; ++visit) {
            sim.execute("scene select");
            sim.execute("wait 1");
            EXPECT_EQ(sim.execute("shot " + shot), "ok " + shot);
            sim.execute("scene home");
        }
        EXPECT_EQ(sim.state()["missingAssets"], nlohmann::json::array({name}));
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_LE(std::count(log.begin(), log.end(), '\n'), 2) << log.substr(0, 600);
}

TEST(DamagedImagesInPlay, ACutImageIsNamedAndTheHomeScreenStillDraws) {
    DamagedResources res("home-text.png", readBytes(kTitle).substr(0, 43));
    SimOptions o;
    o.resources = res.dir();
    setLogQuiet(true);
    Simulator sim(o);
    std::string shot = res.dir() + "/shot.png";
    EXPECT_EQ(sim.execute("shot " + shot), "ok " + shot);
    EXPECT_EQ(sim.state()["missingAssets"], nlohmann::json::array({"home-text.png"}));
    setLogQuiet(false);
}

// The survival run's bricks without their picture (empty or gone): the run goes on, the
// picture is named once. It crashed about 4 s in, at the first brick.
TEST(DamagedImagesInPlay, TheSurvivalRunGoesOnWithoutItsBrickPicture) {
    for (bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "removed" : "empty");
        DamagedResources res("brick2.png", "");
        if (removed) fs::remove(res.dir() + "/brick2.png");
        SimOptions o;
        o.resources = res.dir();
        setLogQuiet(true);
        Simulator sim(o);
        EXPECT_EQ(sim.execute("scene survival").rfind("ok", 0), 0u);
        EXPECT_EQ(sim.execute("jump").rfind("ok", 0), 0u);
        sim.frames(60 * 8);
        auto st = sim.state();
        setLogQuiet(false);
        EXPECT_EQ(st["scene"], "SurviveScene");
        EXPECT_GT(st["survival"]["distance"].get<double>(), 0);
        EXPECT_EQ(st["missingAssets"], nlohmann::json::array({"brick2.png"}));
    }
}

// ---- sounds ----

// Sounds get the checks pictures get: a FIFO in place of one hung the desktop, a gigabyte WAV
// took 1.2 GB. Each is refused and named once; the others still play.
TEST(DamagedSounds, ASoundThatIsNoRegularFileOrTooLargeIsNamedAndSkipped) {
    DamagedResources res("jump.wav", "");
    const std::string dir = res.dir();
    fs::remove(dir + "/home.mp3");
    ASSERT_EQ(::mkfifo((dir + "/home.mp3").c_str(), 0644), 0);
    fs::remove(dir + "/jump.wav");
    ASSERT_EQ(::mkfifo((dir + "/jump.wav").c_str(), 0644), 0);
    fs::resize_file(dir + "/fall.wav", FileUtils::kMostAssetBytes + 1);  // sparse: costs no disk
    ::alarm(60);  // a blocking open would hang the test, not fail it
    setLogQuiet(true);
    clearProblemAssets();
    {
        SdlMixerAudio audio(dir);
        if (!audio.hasDevice()) GTEST_SKIP() << "no audio device, not even SDL's dummy one";
        audio.playBackgroundMusic("home.mp3", true);
        EXPECT_FALSE(audio.isBackgroundMusicPlaying());
        for (int i = 0; i < 3; ++i) {
            EXPECT_LT(audio.playEffect("jump.wav"), 0);
            EXPECT_LT(audio.playEffect("fall.wav"), 0);
        }
        EXPECT_GE(audio.playEffect("break.mp3"), 0) << "a sound beside them still plays";
    }
    ::alarm(0);
    setLogQuiet(false);
    auto problems = problemAssets();
    std::sort(problems.begin(), problems.end());
    EXPECT_EQ(problems, (std::vector<std::string>{"fall.wav", "home.mp3", "jump.wav"}));
}

// ---- numbers and types in data files ----

class DamagedDataFiles : public AssetTest {
protected:
    // Loads a file with `make` and returns the one logged line; expects the file named alone.
    std::string lineFor(const std::string& file, const std::function<Node*()>& make) {
        clearProblemAssets();
        setLogQuiet(false);
        ::testing::internal::CaptureStderr();
        Node* n = make();
        std::string log = ::testing::internal::GetCapturedStderr();
        setLogQuiet(true);
        EXPECT_NE(n, nullptr);
        EXPECT_EQ(problems(), std::vector<std::string>{file}) << log;
        return log;
    }
};

TEST_F(DamagedDataFiles, FontNumbersOutOfRangeAreRefusedWithTheirKey) {
    const std::string head = "common lineHeight=16 base=13\npage id=0 file=\"tiny.png\"\n";
    struct Case {
        const char* what;
        std::string charLine;
        const char* key;
    };
    const Case cases[] = {
        {"x near INT_MAX", "char id=65 x=2147483640 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8", "x="},
        {"x past int", "char id=65 x=99999999999 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8", "x"},
        {"negative y", "char id=65 x=0 y=-4 width=8 height=8 xoffset=0 yoffset=0 xadvance=8", "y="},
        {"huge advance", "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=2000000000", "xadvance"},
    };
    writeSolidPng("tiny.png", 16, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BitmapFont::purgeCache();
        writeFile("bad.fnt", head + c.charLine + "\n");
        std::string line = lineFor("bad.fnt", [] { return Label::create("A", "bad.fnt"); });
        EXPECT_NE(line.find(c.key), std::string::npos) << line;
    }
    // A code point past 65536 is still a fine glyph.
    BitmapFont::purgeCache();
    writeFile("wide.fnt", head + "char id=128512 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8\n");
    clearProblemAssets();
    EXPECT_EQ(Label::create("\xF0\x9F\x98\x80", "wide.fnt")->getContentSize(), Size(8, 16));
    EXPECT_TRUE(problems().empty());
}

TEST_F(DamagedDataFiles, ParticleNumbersOutOfRangeOrOfTheWrongTypeAreRefusedWithTheirKey) {
    auto plist = [](const std::string& entries) {
        return "<plist><dict><key>maxParticles</key><real>10</real>" + entries +
               "<key>textureFileName</key><string>dot.png</string></dict></plist>";
    };
    struct Case {
        const char* what;
        std::string entries;
        const char* key;
    };
    const Case cases[] = {
        {"emitterType 3e9", "<key>emitterType</key><real>3e9</real>", "emitterType"},
        {"emitterType 0.5", "<key>emitterType</key><real>0.5</real>", "emitterType"},
        {"blend factor 1e10", "<key>blendFuncSource</key><integer>10000000000</integer>", "blendFuncSource"},
        {"speed past float", "<key>speed</key><real>1e300</real>", "speed"},
        {"speed as a string", "<key>speed</key><string>fast</string>", "speed"},
    };
    writeSolidPng("dot.png", 4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("bad.plist", plist(c.entries));
        std::string line = lineFor("bad.plist", [] { return ParticleSystem::create("bad.plist"); });
        EXPECT_NE(line.find(c.key), std::string::npos) << line;
    }
}

// A particle definition is parsed once for all its uses (FileUtils bytes compared), anew when it changes, and
// one past the size no definition needs (a 60 MB one cost 1.4 s at each level start) is refused.
TEST_F(DamagedDataFiles, ParticleDefinitionsAreReadAnewWhenChangedAndCappedInSize) {
    auto plist = [](int most, const std::string& padding = "") {
        return "<plist><dict><key>maxParticles</key><real>" + std::to_string(most) + "</real>" + padding +
               "<key>textureFileName</key><string>dot.png</string></dict></plist>";
    };
    writeSolidPng("dot.png", 4, 4);
    writeFile("fx.plist", plist(10));
    clearProblemAssets();
    ParticleSystem* first = ParticleSystem::create("fx.plist");
    EXPECT_TRUE(first->isActive());
    writeFile("fx.plist", plist(-1));  // changed in place: read anew, and refused
    std::string line = lineFor("fx.plist", [] { return ParticleSystem::create("fx.plist"); });
    EXPECT_NE(line.find("maxParticles"), std::string::npos) << line;

    writeFile("big.plist", plist(10, "<!--" + std::string(2u << 20, ' ') + "-->"));
    line = lineFor("big.plist", [] { return ParticleSystem::create("big.plist"); });
    EXPECT_NE(line.find("larger than"), std::string::npos) << line;
    EXPECT_FALSE(ParticleSystem::create("big.plist")->isActive());
}

TEST_F(DamagedDataFiles, SpriteSheetWrongTypesAndTinyDelaysAreRefusedWithTheirKey) {
    writeSolidPng("walk.png", 32, 32);
    auto doc = [](const std::string& format, const std::string& rect, const std::string& anim) {
        return "{\"format\": " + format + ", \"version\": 1, \"sheets\": {\"walk\": {\"image\": \"walk.png\", "
               "\"sprites\": {\"f0\": " + rect + "}}}, \"animations\": {\"run\": " + anim + "}}";
    };
    const std::string rect = "[0, 0, 16, 16]";
    auto anim = [](const std::string& delay, const std::string& extra = "") {
        return "{\"sheet\": \"walk\", \"frames\": [\"f0\"], \"delay\": " + delay + extra + "}";
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        {"format a number", doc("5", rect, anim("0.1")), "\"format\" is number"},
        {"format an object", doc("{}", rect, anim("0.1")), "\"format\" is object"},
        {"rectangle a string", doc("\"pshs\"", "\"0 0 16 16\"", anim("0.1")), "sprite 'f0'"},
        {"rectangle value a string", doc("\"pshs\"", "[0, \"0\", 16, 16]", anim("0.1")), "[1] is string"},
        {"rectangle past any image", doc("\"pshs\"", "[0, 0, 1e30, 16]", anim("0.1")), "sprite 'f0'"},
        {"delay 1e-20", doc("\"pshs\"", rect, anim("1e-20")), "\"delay\""},
        {"delay a string", doc("\"pshs\"", rect, anim("\"0.1\"")), "\"delay\" is string"},
        {"repeat past int", doc("\"pshs\"", rect, anim("0.1", ", \"repeat\": 99999999999")), "\"repeat\""},
        {"repeat a float", doc("\"pshs\"", rect, anim("0.1", ", \"repeat\": 1.5")), "\"repeat\" is number"},
        {"version a string", "{\"format\": \"pshs\", \"version\": \"1\", \"sheets\": {}}", "\"version\" is string"},
        {"sheets an array", "{\"format\": \"pshs\", \"version\": 1, \"sheets\": []}", "\"sheets\" is array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpriteSheetKit::purgeCache();
        writeFile("bad.pshs", c.bytes);
        std::string line = lineFor("bad.pshs", [] {
            SheetSprite* s = SpriteSheetKit::createSprite("f0", "walk", "bad.pshs");
            SpriteSheetKit::prepareAnimation(s, "run", "bad.pshs");
            SpriteSheetKit::playAnimation(s);
            return s;
        });
        EXPECT_NE(line.find(c.says), std::string::npos) << line;
    }
}

// The shortest delay allowed, over many frames and a long time: the shown frame is always one of
// the document's, in order.
TEST_F(DamagedDataFiles, TheShortestDelayKeepsTheFrameInsideItsList) {
    writeSolidPng("walk.png", 32, 32);
    writeFile("fast.pshs", R"({"format": "pshs", "version": 1,
        "sheets": {"walk": {"image": "walk.png", "sprites": {"a": [0, 0, 8, 8], "b": [8, 0, 8, 8], "c": [16, 0, 8, 8]}}},
        "animations": {"run": {"sheet": "walk", "frames": ["a", "b", "c"], "delay": 0.001}}})");
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    SheetSprite* s = SpriteSheetKit::createSprite("a", "walk", "fast.pshs");
    scene->addChild(s);
    SpriteSheetKit::prepareAnimation(s, "run", "fast.pshs");
    SpriteSheetKit::playAnimation(s);
    for (int i = 0; i < 600; ++i) {
        Director::instance().step(i % 7 == 0 ? 1000.f : 1.f / 60);  // some huge steps as well
        ASSERT_TRUE(s->describeImage() == "a" || s->describeImage() == "b" || s->describeImage() == "c")
            << s->describeImage();
    }
    EXPECT_TRUE(problems().empty());
}
