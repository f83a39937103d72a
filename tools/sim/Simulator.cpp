/*
 * Steps the real game without a window and turns lines of text into calls on it. runScript cuts a
 * stream into commands, execute checks the words of one and calls a typed method, and that method
 * reaches the game through the session or the Director. The Director, the texture cache and the
 * settings store are single instances shared by the whole process, so two simulators alive at once
 * would work on the same ones. The drawing backend is absent until a picture is asked for; from
 * then on the cache and the Director both point at it and must let go before it is freed. options_
 * holds the current surface size, which surface() changes and each new backend is built from.
 */
#include "tools/sim/Simulator.h"

#include "app/GameKeys.h"
#include "widgets/IdleMotion.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "common/Numbers.h"
#include "app/GameApplication.h"
#include "engine/base/Log.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/RecordingAudioEngine.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "level/GameScene.h"
#include "menus/HomeScene.h"
#include "menus/SelectLevelScene.h"
#include "stages/StageTable.h"
#include "survival/SurviveScene.h"
#include "tools/sim/ShotBackend.h"

#ifndef HOPDASH_RESOURCES
#define HOPDASH_RESOURCES "Resources"
#endif

using namespace hd;
using nlohmann::json;

namespace {

// Runs of blanks count as one gap, so no word is ever empty; execute relies on that when it reads
// the first character of the first word. There is no quoting, so a file name with a space in it
// becomes two words.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

}  // namespace

// ---- set-up ----

Simulator::Simulator(const SimOptions& options) : options_(options) {
    // The resource root and the frame size are set before the session is built, because the
    // session may open a level or a survival run and that needs both.
    FileUtils::setResourceRoot(options_.resources.empty() ? HOPDASH_RESOURCES : options_.resources);
    audio_ = std::make_unique<RecordingAudioEngine>();
    Director::instance().setFrameSize(Size(static_cast<float>(options_.surfaceWidth), static_cast<float>(options_.surfaceHeight)));
    // A run never waits on the disk: with no file the store lives in memory, and a file asked
    // for is read now (with the same checks as the player's) and written once, when the run ends.
    SessionOptions session;
    session.store = options_.store;
    session.storeWrittenAtEnd = true;
    session.seed = options_.seed;
    session.level = options_.startLevel;
    session.survival = options_.startSurvival;
    // The session gets a bare pointer while audio_ keeps the ownership, so the recorder has to
    // outlive the session.
    session.audio = audio_.get();
    session_ = std::make_unique<GameSession>(session);
}

Simulator::~Simulator() {
    // The order matters: the session goes while the audio, the Director's backend and the textures
    // are still there, then the Director and the cache drop their pointers, and the backend is
    // freed last.
    session_.reset();
    Director::instance().setBackend(nullptr);
    if (backend_) TextureCache::instance().forgetBackend(backend_.get());
    backend_.reset();
}

bool Simulator::saveProgress() { return session_->writeStore(); }

// ---- input and time ----

uint64_t Simulator::frame() const { return Director::instance().frameCount(); }

// The end of the game is checked before each step: if it ends in step 3 of 10, the other seven are
// not run. A count of zero or less does nothing.
void Simulator::frames(int n) {
    for (int i = 0; i < n && !Director::instance().isEnded(); ++i) session_->step();
}

void Simulator::press(Vec2 p) { Director::instance().touchBegan(p); }
void Simulator::move(Vec2 p) { Director::instance().touchMoved(p); }
void Simulator::release(Vec2 p) { Director::instance().touchEnded(p); }
void Simulator::cancel() { Director::instance().touchCancelled(); }
// Both halves arrive with no step between them, so the game sees the finger go down and up within
// one frame.
void Simulator::tap(Vec2 p) {
    press(p);
    release(p);
}
void Simulator::jump() { session_->tap(); }
// Which of the two happens is asked at each press: when the application says the key does not
// jump, it is passed on as the same Press that the command "key enter" sends.
void Simulator::jumpKey() {
    if (GameApplication::jumpKeyJumps()) jump();
    else GameApplication::menuKey(GameApplication::MenuKey::Press);
}
void Simulator::back() { Director::instance().backKey(); }

// replaceScene leaves the change pending, so it is applied at once; a state or tree asked for next
// then shows the new scene without a frame being stepped. The level number is not checked here:
// execute keeps it within 1 to kLevelCount, and a direct caller must do the same.
void Simulator::startLevel(int n) {
    Director::instance().replaceScene(GameScene::sceneWithLevel(n));
    Director::instance().applyPendingSceneChange();
}

void Simulator::startHome() {
    Director::instance().replaceScene(HomeScene::scene());
    Director::instance().applyPendingSceneChange();
}

void Simulator::startSelect() {
    Director::instance().replaceScene(SelectLevelScene::scene());
    Director::instance().applyPendingSceneChange();
}

void Simulator::startSurvival() {
    Director::instance().replaceScene(SurviveScene::scene());
    Director::instance().applyPendingSceneChange();
}

SurviveScene* Simulator::survival() const { return currentSurviveScene(); }

void Simulator::startReplay(const Replay& replay) { session_->startReplayScene(replay); }

void Simulator::play(const Replay& replay, const std::function<bool(int)>& onStep) { session_->play(replay, onStep); }

void Simulator::follow(const Replay& replay, int from, int upTo, const std::function<bool(int)>& onStep) {
    session_->play(replay, from, upTo, onStep);
}

json playReplay(Simulator& sim, const Replay& replay) {
    sim.play(replay);
    return sim.state();
}

// ---- reports ----

json Simulator::state() { return session_->state(*audio_); }

// With no scene running the result is a JSON null, so the tree command prints "null" and not an
// error.
json Simulator::tree() const {
    Scene* s = Director::instance().runningScene();
    return s ? nodeToJson(s) : json(nullptr);
}

json Simulator::store() const { return SettingsStore::instance().toJson(); }

// This is the one place that fills backend_. On failure it stays null with nothing attached, so
// the next picture tries again.
bool Simulator::startDrawing() {
    backend_ = makeShotBackend(options_.surfaceWidth, options_.surfaceHeight);
    if (!backend_) return false;
    TextureCache::instance().attachBackend(backend_.get());
    Director::instance().setBackend(backend_.get());
    return true;
}

// For callers that need no reason: the text is dropped and the result alone tells of a failure.
bool Simulator::shot(const std::string& pngFile, int scale) {
    std::string problem;
    return shot(pngFile, scale, problem);
}

bool Simulator::shot(const std::string& pngFile, int scale, std::string& problem) {
    Director& d = Director::instance();
    // Drawing only starts with the first picture: runs that take none decode no images.
    if (!backend_ && !startDrawing()) {
        problem = "no drawing backend: the drawing module could not be loaded (see the log)";
        return false;
    }
    // A denser picture of the same frame; the surface the game sees is back right after.
    auto* headless = static_cast<HeadlessBackend*>(backend_.get());
    // The cast holds because startDrawing stores nothing but what makeShotBackend returns, a
    // HeadlessBackend. At scale 2 a 960 by 640 surface is drawn at 1920 by 1280, while options_
    // and the Director's frame size stay as they are, so the layout does not change.
    headless->setSurfaceSize(options_.surfaceWidth * scale, options_.surfaceHeight * scale);
    d.render();
    bool saved = headless->saveFramePng(pngFile);
    if (!saved) problem = headless->lastSaveProblem();
    // Reached after a failed save too, so the larger size never stays behind for the next picture.
    headless->setSurfaceSize(options_.surfaceWidth, options_.surfaceHeight);
    return saved;
}

void Simulator::surface(int width, int height) {
    // The new size is stored first because startDrawing reads it from options_.
    options_.surfaceWidth = width;
    options_.surfaceHeight = height;
    Director::instance().setFrameSize(Size(static_cast<float>(width), static_cast<float>(height)));
    // A run that has taken no picture has no backend to replace and still loads none here.
    // Otherwise the old one is detached from the cache and the Director before it is freed.
    if (backend_) {
        TextureCache::instance().forgetBackend(backend_.get());
        Director::instance().setBackend(nullptr);
        backend_.reset();
        startDrawing();
    }
    // The session is told last, when the new size and any new backend are in place.
    session_->surfaceRecreated();
}

// ---- commands ----

std::string Simulator::execute(const std::string& line) {
    std::vector<std::string> w = words(line);
    // An empty result means there was nothing to run, and runScript prints no line for it. The
    // mark counts just at the start of the first word; after a command it is one more argument, so
    // "tap 1 2 #x" is refused for having four words.
    if (w.empty() || w[0][0] == '#') return "";
    const std::string& cmd = w[0];
    // Every argument is checked before anything happens: a command either does what it says
    // or answers "error:" with what is wrong, and the game is left as it was.
    struct Refused {
        // Holds the bare reason; the catch at the end puts "error: " and the command name before
        // it.
        std::string why;
    };
    // The count includes the command itself, so "tap X Y" needs 3.
    auto needWords = [&](std::size_t n, const char* usage) {
        if (w.size() != n) throw Refused{std::string("usage: ") + usage};
    };
    // w[i] is read without a bounds check, so the word count must be checked first. An empty what
    // leaves out the label, for commands whose single argument needs no name.
    auto whole = [&](std::size_t i, long long least, long long most, const char* what) {
        std::string problem;
        auto v = checked::whole(w[i], least, most, problem);
        if (!v) throw Refused{*what ? std::string(what) + ": " + problem : problem};
        return *v;
    };
    auto decimal = [&](std::size_t i, double least, double most, const char* what) {
        std::string problem;
        auto v = checked::decimal(w[i], least, most, problem);
        if (!v) throw Refused{*what ? std::string(what) + ": " + problem : problem};
        return *v;
    };
    // C++ does not fix which of the two arguments is read first, so when both are bad the answer
    // may name either x or y.
    auto point = [&](const char* usage) {
        needWords(3, usage);
        return Vec2(static_cast<float>(decimal(1, -kFarthestTouch, kFarthestTouch, "x")),
                    static_cast<float>(decimal(2, -kFarthestTouch, kFarthestTouch, "y")));
    };
    // The frame is read when this is called, after the command has run, so the answer counts the
    // steps just made.
    auto ok = [&]() { return "ok frame=" + std::to_string(frame()); };
    auto bare = [&]() { needWords(1, cmd.c_str()); };
    try {
        if (cmd == "frames") {
            needWords(2, "frames N");
            frames(static_cast<int>(whole(1, 0, kMostFramesPerCommand, "")));
            return ok();
        }
        if (cmd == "wait") {
            needWords(2, "wait SECONDS");
            const double seconds = decimal(1, 0, kMostFramesPerCommand / 60.0, "");
            // Adding a half rounds to the nearest frame where the cast alone would cut off: 0.03 s
            // is 1.8 frames and becomes 2, 0.02 s is 1.2 and becomes 1.
            frames(static_cast<int>(seconds * 60 + 0.5));
            return ok();
        }
        if (cmd == "tap") { tap(point("tap X Y")); return ok(); }
        if (cmd == "press") { press(point("press X Y")); return ok(); }
        if (cmd == "move") { move(point("move X Y")); return ok(); }
        if (cmd == "release") { release(point("release X Y")); return ok(); }
        if (cmd == "cancel") { bare(); cancel(); return ok(); }
        if (cmd == "jump") { bare(); jumpKey(); return ok(); }
        if (cmd == "back") { bare(); back(); return ok(); }
        if (cmd == "escape") { bare(); GameApplication::pauseKey(); return ok(); }
        if (cmd == "press-key") {
            // A key down and up as the desktop and the page name it (KeyboardEvent.code).
            const char* usage = "press-key CODE [shift]";
            if (w.size() != 2 && !(w.size() == 3 && w[2] == "shift")) throw Refused{std::string("usage: ") + usage};
            // down() reports a tap but leaves the jump to the caller. up() follows whatever the
            // result was, so the key is not left held for the next command.
            if (GameKeys::down(w[1], w.size() == 3, false) == GameKeys::Result::Tap) jump();
            GameKeys::up(w[1]);
            return ok();
        }
        if (cmd == "bind") {
            needWords(3, "bind jump|pause CODE");
            if (w[1] != "jump" && w[1] != "pause") throw Refused{"usage: bind jump|pause CODE"};
            std::string why;
            // The word was checked above, so whatever is not jump is pause here. A refused binding
            // brings its reason back in why.
            if (!GameKeys::bind(w[1] == "jump" ? GameKeys::Binding::Jump : GameKeys::Binding::Pause, w[2], why))
                throw Refused{why};
            return ok();
        }
        if (cmd == "one-switch" || cmd == "switch") {
            const bool setting = cmd == "one-switch";
            const char* usage = setting ? "one-switch on|off" : "switch down|up";
            needWords(2, usage);
            if (w[1] != (setting ? "on" : "down") && w[1] != (setting ? "off" : "up")) throw Refused{std::string("usage: ") + usage};
            // A switch going down is first offered to switchKey, and becomes the jump key just
            // when that returns false. Going up is passed on with nothing further.
            if (setting) GameApplication::setOneSwitch(w[1] == "on");
            else if (w[1] == "down" && !GameApplication::switchKey(true)) jumpKey();
            else if (w[1] == "up") GameApplication::switchKey(false);
            return ok();
        }
        if (cmd == "reduce-motion") {
            needWords(2, "reduce-motion on|off");
            if (w[1] != "on" && w[1] != "off") throw Refused{"usage: reduce-motion on|off"};
            idle::setReduceMotion(w[1] == "on");
            return ok();
        }
        if (cmd == "key") {
            // The keys that work the buttons, as a keyboard or a gamepad gives them.
            using K = GameApplication::MenuKey;
            static const std::pair<const char*, K> kKeys[] = {{"up", K::Up}, {"down", K::Down}, {"left", K::Left},
                {"right", K::Right}, {"tab", K::Next}, {"shift-tab", K::Previous}, {"enter", K::Press}};
            const char* usage = "key up|down|left|right|tab|shift-tab|enter";
            needWords(2, usage);
            // name is a plain C string, but w[1] is a std::string, so this compares the text and
            // not the pointers.
            for (const auto& [name, k] : kKeys)
                if (w[1] == name) {
                    GameApplication::menuKey(k);
                    return ok();
                }
            throw Refused{std::string("usage: ") + usage};
        }
        if (cmd == "background") {
            bare();
            session_->app().applicationDidEnterBackground();
            return ok();
        }
        if (cmd == "foreground") {
            bare();
            session_->app().applicationWillEnterForeground();
            return ok();
        }
        if (cmd == "surface") {
            needWords(3, "surface W H");
            // Both sizes are read before surface() is called, so a bad height does not leave a new
            // width behind.
            const int width = static_cast<int>(whole(1, 1, kLargestSurface, "width"));
            const int height = static_cast<int>(whole(2, 1, kLargestSurface, "height"));
            surface(width, height);
            return ok();
        }
        if (cmd == "scene") {
            const char* usage = "scene level N | scene survival | scene home | scene select";
            // The one form with three words. "scene level" without a number falls through to the
            // last else and gets the usage, as "scene home 3" does from the word count.
            if (w.size() == 3 && w[1] == "level") {
                startLevel(static_cast<int>(whole(2, 1, kLevelCount, "level")));
                return ok();
            }
            if (w.size() != 2) throw Refused{std::string("usage: ") + usage};
            if (w[1] == "survival") startSurvival();
            else if (w[1] == "home") startHome();
            else if (w[1] == "select") startSelect();
            else throw Refused{std::string("usage: ") + usage};
            return ok();
        }
        // dump() without an indent puts the JSON on one line, which keeps to one result line for
        // each command; these answers carry no "ok".
        if (cmd == "state") { bare(); return state().dump(); }
        if (cmd == "tree") { bare(); return tree().dump(); }
        if (cmd == "store") { bare(); return store().dump(); }
        if (cmd == "shot") {
            const char* usage = "shot FILE.png [--scale 1|2]";
            // A name starting with "--" is refused, or "shot --scale" would write a picture to a
            // file of that name.
            if ((w.size() != 2 && !(w.size() == 4 && w[2] == "--scale")) || w[1].rfind("--", 0) == 0)
                throw Refused{std::string("usage: ") + usage};
            const int scale = w.size() == 4 ? static_cast<int>(whole(3, 1, 2, "scale")) : 1;
            std::string problem;
            return shot(w[1], scale, problem) ? "ok " + w[1] : "error: " + problem;
        }
        return "error: unknown command " + checked::quoted(cmd) + " (frames, wait, tap, press, move, release, cancel, jump, escape, key, press-key, bind, reduce-motion, one-switch, switch, "
               "back, background, foreground, surface, scene level, scene survival, scene home, scene select, "
               "state, tree, store, shot)";
    } catch (const Refused& r) {
        return "error: " + cmd + ": " + r.why;
    } catch (const std::exception& e) {
        // Unlike a refusal, this can come out of the game partway through a command, so what was
        // done before the throw stays done.
        return "error: " + cmd + ": " + e.what();
    }
}

bool Simulator::runScript(std::istream& in, std::ostream& out) {
    bool allOk = true;
    for (std::string raw; std::getline(in, raw);) {
        std::stringstream parts(raw);
        // The line is cut at each semicolon before execute looks for a comment mark, so in "# a;
        // jump" the jump still runs.
        for (std::string cmd; std::getline(parts, cmd, ';');) {
            std::string result = execute(cmd);
            if (result.empty()) continue;
            // The prefix is enough to tell a failure: the other answers start with "ok" or are
            // JSON, which cannot begin with an e. Later commands still run after one fails.
            if (result.rfind("error", 0) == 0) allOk = false;
            // Flushed line by line, so a program driving this through a pipe gets each answer
            // before the next command is read.
            out << result << '\n' << std::flush;
        }
    }
    return allOk;
}
