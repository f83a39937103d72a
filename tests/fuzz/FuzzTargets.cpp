#include "tests/fuzz/FuzzTargets.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "common/Numbers.h"
#include "common/Replay.h"
#include "common/ReplayLink.h"
#include "engine/backend/sdl/ImageDecode.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/StoreMerge.h"
#include "app/ProgressKeys.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/spritesheet/SpriteSheetKit.h"
#include "stages/StageTable.h"
#include "tools/sim/Simulator.h"

namespace hdfuzz {
namespace {

namespace fs = std::filesystem;

// One scratch folder per process, used as the resource root; removed at exit.
const std::string& scratch() {
    // Never destroyed, so the exit handler that removes the folder can still read its name.
    static const std::string* dir = [] {
        auto* made = new std::string((fs::temp_directory_path() / "hopdash-fuzz-XXXXXX").string());
        if (!::mkdtemp(made->data())) std::abort();
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(scratch(), ec);
        });
        hd::setLogQuiet(true);
        return made;
    }();
    return *dir;
}

void writeAsset(const std::string& name, const uint8_t* data, std::size_t size) {
    std::ofstream(scratch() + "/" + name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A fresh engine and resource root for each input, so one input cannot hide behind another's cache.
void freshEngine() {
    hd::FileUtils::setResourceRoot(scratch());
    hd::BitmapFont::purgeCache();
    hd::SpriteSheetKit::purgeCache();
    hd::clearProblemAssets();
    hd::Director::instance().reset();
}

void dropEngine() {
    hd::Director::instance().reset();
    hd::ReleasePool::instance().drain();
    hd::BitmapFont::purgeCache();
    hd::SpriteSheetKit::purgeCache();
}

void fail(const char* what) {
    std::fprintf(stderr, "fuzz target check failed: %s\n", what);
    std::abort();
}

// A small whole image that the font and the sprite sheet can name as their page.
void writePage(const std::string& name) {
    static const unsigned char kPng[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4,
        0x89, 0x00, 0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0x0f, 0x04, 0x00,
        0x09, 0xfb, 0x03, 0xfd, 0xfb, 0x5e, 0x6b, 0x2b, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44,
        0xae, 0x42, 0x60, 0x82};
    writeAsset(name, kPng, sizeof kPng);
}

}  // namespace

void bitmapFont(const uint8_t* data, std::size_t size) {
    freshEngine();
    writePage("page.png");
    writeAsset("fuzz.fnt", data, size);
    {
        hd::RefPtr<hd::Label> label = hd::Label::create("Hopdash 1234567890\nABC abc !?", "fuzz.fnt");
        label->setString("\xF0\x9F\x98\x80 x\n\ny");
        (void)label->getContentSize();
    }
    dropEngine();
}

void particles(const uint8_t* data, std::size_t size) {
    freshEngine();
    writePage("dot.png");
    writeAsset("fuzz.plist", data, size);
    {
        hd::Scene* scene = hd::Scene::create();
        hd::Director::instance().runWithScene(scene);
        hd::ParticleSystem* ps = hd::ParticleSystem::create("fuzz.plist");
        scene->addChild(ps);
        for (int i = 0; i < 60; ++i) hd::Director::instance().step(1.f / 60);
    }
    dropEngine();
}

void spriteSheet(const uint8_t* data, std::size_t size) {
    freshEngine();
    writeAsset("fuzz.pshs", data, size);
    // The names the game would ask for: the first sheet, its first sprite and the first animation.
    std::string sheet = "s", sprite = "f", animation = "a";
    auto doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_object()) {
        auto sheets = doc.find("sheets");
        if (sheets != doc.end() && sheets->is_object() && !sheets->empty()) {
            sheet = sheets->begin().key();
            const auto& first = sheets->begin().value();
            if (first.is_object()) {
                if (auto img = first.find("image"); img != first.end() && img->is_string())
                    writePage(img->get<std::string>().find('/') == std::string::npos ? img->get<std::string>() : "x.png");
                if (auto sp = first.find("sprites"); sp != first.end() && sp->is_object() && !sp->empty())
                    sprite = sp->begin().key();
            }
        }
        auto anims = doc.find("animations");
        if (anims != doc.end() && anims->is_object() && !anims->empty()) animation = anims->begin().key();
    }
    {
        hd::Scene* scene = hd::Scene::create();
        hd::Director::instance().runWithScene(scene);
        hd::SheetSprite* s = hd::SpriteSheetKit::createSprite(sprite, sheet, "fuzz.pshs");
        scene->addChild(s);
        hd::SpriteSheetKit::prepareAnimation(s, animation, "fuzz.pshs");
        hd::SpriteSheetKit::playAnimation(s);
        for (int i = 0; i < 30; ++i) hd::Director::instance().step(1.f / 60);
        hd::Director::instance().step(100000.f);  // a very long frame, as after a stall
        hd::Director::instance().step(1.f / 60);
    }
    dropEngine();
}

void image(const uint8_t* data, std::size_t size) {
    std::string problem;
    int width = 0, height = 0;
    if (hd::decodesAsPng(std::string_view(reinterpret_cast<const char*>(data), size), width, height, problem)) {
        if (width <= 0 || height <= 0) fail("a decoded image without pixels");
    } else if (problem.empty()) {
        fail("an image refused without a reason");
    }
}

void settings(const uint8_t* data, std::size_t size) {
    const std::string dir = scratch() + "/store";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directory(dir, ec);
    const std::string path = dir + "/settings.json";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    hd::StoreMerge::setRule(&progressKeyMerge);  // as the game runs: its own keys are never dropped for room
    hd::SettingsStore first;
    first.openFile(path);
    for (const auto& [key, v] : first.allValues()) {
        (void)first.getIntegerForKey(key);
        (void)first.getFloatForKey(key);
        (void)first.getBoolForKey(key);
    }
    const nlohmann::json before = first.toJson();
    first.setIntegerForKey("keyGamePlayTotal", first.getIntegerForKey("keyGamePlayTotal") + (size % 2));
    if (!first.flush()) fail("the settings file could not be saved");
    if (first.path().empty()) return;  // set aside and unsaved: nothing to read back

    // What the game writes is strict JSON the game can read again, whatever it was given.
    {
        std::ifstream in(path, std::ios::binary);
        const std::string written((std::istreambuf_iterator<char>(in)), {});
        if (written.size() > hd::SettingsStore::kMostFileBytes) fail("the saved file is past the read limit");
        if (!nlohmann::json::accept(written)) fail("the saved file is not JSON");
    }
    // Whatever was read is saved, and what is saved reads back the same, wrong values included.
    hd::SettingsStore second;
    second.openFile(path);
    if (!second.flush()) fail("the saved file could not be saved again");
    if (second.allValues() != first.allValues()) fail("saved values did not read back the same");
    const nlohmann::json after = second.toJson();  // once: a file of many keys made this loop quadratic
    if (after != first.toJson()) fail("the saved file did not read back the same");
    for (auto it = before.begin(); it != before.end(); ++it)
        if (it.key() != "keyGamePlayTotal" && (!after.contains(it.key()) || after[it.key()] != it.value()))
            fail("a value was lost");
    fs::remove_all(dir, ec);
}

void replay(const uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string error;
    auto r = Replay::parse(in, error);
    if (!r) {
        if (error.rfind("line ", 0) != 0) fail("a replay refused without its line");
        return;
    }
    if (!r->survival && (r->level < 1 || r->level > kLevelCount)) fail("a replay of no level was accepted");
    if (r->frames < 0 || r->frames > Replay::kMostFrames) fail("a frame count out of range was accepted");
    for (std::size_t i = 0; i < r->taps.size(); ++i)
        if (r->taps[i] < 0 || r->taps[i] >= r->frames || (i > 0 && r->taps[i] < r->taps[i - 1]))
            fail("a tap outside the run, or out of order, was accepted");
    // What is accepted is written back as the same run.
    std::istringstream again(r->toText());
    auto back = Replay::parse(again, error);
    if (!back || back->toText() != r->toText()) fail("an accepted replay did not read back the same");
    // A short one is played the way the game plays a replay.
    if (r->frames <= 300) {
        SimOptions options;
        options.seed = r->seed;
        Simulator sim(options);
        (void)playReplay(sim, *r);
    }
}

void replayLink(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto r = replaylink::decode(text, error);
    if (!r) {
        if (error.empty()) fail("a link refused without a reason");
        return;
    }
    if (!r->survival && (r->level < 1 || r->level > kLevelCount)) fail("a link of no level was accepted");
    if (r->frames < 0 || r->frames > Replay::kMostFrames) fail("a frame count out of range was accepted");
    for (std::size_t i = 0; i < r->taps.size(); ++i)
        if (r->taps[i] < 0 || r->taps[i] >= r->frames || (i > 0 && r->taps[i] < r->taps[i - 1]))
            fail("a tap outside the run, or out of order, was accepted");
    // An accepted link is a run the replay format holds, and its link is the same run again.
    std::istringstream asText(r->toText());
    if (!Replay::parse(asText, error)) fail("an accepted link is no replay");
    auto again = replaylink::encode(*r, error);
    auto back = again ? replaylink::decode(*again, error) : std::nullopt;
    if (!back || back->toText() != r->toText()) fail("an accepted link did not come back the same");
    if (r->frames <= 300) {
        SimOptions options;
        options.seed = r->seed;
        Simulator sim(options);
        (void)playReplay(sim, *r);
    }
}

namespace {

// A script command as it may run in a fuzzer: its pictures go to the scratch folder (an input
// must not write where it likes), its waits are cut to what is left of a small budget of frames,
// and surfaces are kept small, so one input takes milliseconds.
std::string tamed(const std::string& command, int& framesLeft) {
    std::istringstream split(command);
    std::vector<std::string> w;
    for (std::string s; split >> s;) w.push_back(s);
    if (w.empty()) return command;
    std::string problem;
    if (w[0] == "shot" && w.size() >= 2) {
        w[1] = w[1] == "/dev/full" ? w[1] : scratch() + "/shot.png";
    } else if (w[0] == "frames" && w.size() == 2) {
        if (auto n = checked::whole(w[1], 0, Replay::kMostFrames, problem)) w[1] = std::to_string(std::min<long long>(*n, framesLeft));
    } else if (w[0] == "wait" && w.size() == 2) {
        if (auto s = checked::decimal(w[1], 0, 86400, problem)) w = {"frames", std::to_string(std::min<long long>(static_cast<long long>(*s * 60 + 0.5), framesLeft))};
    } else if (w[0] == "surface" && w.size() == 3) {
        for (int i : {1, 2})
            if (auto n = checked::whole(w[i], 1, Simulator::kLargestSurface, problem); n && *n > 512) w[i] = "512";
    }
    if (w[0] == "frames" && w.size() == 2)
        if (auto n = checked::whole(w[1], 0, Replay::kMostFrames, problem)) framesLeft -= static_cast<int>(*n);
    std::string out;
    for (const auto& s : w) out += (out.empty() ? "" : " ") + s;
    return out;
}

// The script target; the answers are gathered only when asked for (a test), the fuzzer's inputs
// would copy every tree and state report for nothing.
void runScript(const uint8_t* data, std::size_t size, std::string* answers) {
    scratch();
    Simulator sim;
    // Twenty seconds of game time were the most a fuzzed input could step; ten reach every
    // screen from the home menu and cost half as much.
    int framesLeft = 600;
    int commands = 0;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    for (std::string raw; std::getline(in, raw) && commands < 200;) {
        std::stringstream parts(raw);
        for (std::string cmd; std::getline(parts, cmd, ';') && commands < 200; ++commands) {
            const std::string command = tamed(cmd, framesLeft);
            const std::string answer = sim.execute(command);
            if (command.rfind("shot /dev/full", 0) == 0 && answer.rfind("error: ", 0) != 0)
                fail("a picture that could not be written was reported as written");
            // Every command answers: nothing (a blank or a comment), ok, a JSON report, or an error.
            if (!answer.empty() && answer.rfind("ok", 0) != 0 && answer.rfind("error: ", 0) != 0 && answer[0] != '{' &&
                answer != "null")
                fail("a command answered neither ok, a report nor an error");
            if (answer.rfind("error: ", 0) == 0 && answer.size() <= 7) fail("an error that says nothing");
            if (answer[0] == '{' && nlohmann::json::parse(answer, nullptr, false).is_discarded())
                fail("a report that is not JSON");
            if (answers) *answers += answer + '\n';
        }
    }
    const nlohmann::json last = sim.state();
    if (answers) *answers += last.dump() + '\n';
}

}  // namespace

void simScript(const uint8_t* data, std::size_t size) { runScript(data, size, nullptr); }

std::string simScriptAnswers(const uint8_t* data, std::size_t size) {
    std::string answers;
    runScript(data, size, &answers);
    return answers;
}

const std::vector<NamedTarget>& allTargets() {
    static const std::vector<NamedTarget> targets = {
        {"font", bitmapFont}, {"particles", particles}, {"spritesheet", spriteSheet},
        {"image", image},     {"settings", settings},       {"replay", replay},
        {"script", simScript}, {"link", replayLink},
    };
    return targets;
}

}  // namespace hdfuzz
