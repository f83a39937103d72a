// The entry calls of the game library: the VM loads it, the host's renderer reports each surface
// creation, and forwards frames, touches, the Back key and background/foreground. Every call
// arrives on the host's rendering thread, the engine's only game thread; nothing is locked.
//
// This Linux build of the library has no GLES, so the view is the headless backend.
#include <jni.h>

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/GameApplication.h"
#include "common/GameSession.h"
#include "common/KeptRuns.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/backend/sdl/SdlMixerAudio.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "host/android/HostBridge.h"

namespace {

// What the process keeps from the first surface creation until it ends. Deliberately never
// destroyed: the VM may unload nothing and exit at any moment, and tearing the engine down from
// static destructors would race the engine's own singletons.
struct HostState {
    std::unique_ptr<hd::HeadlessBackend> backend;
    std::unique_ptr<hd::AudioEngine> audio;
    // The player's runs, kept beside the settings file as the desktop game keeps them.
    std::unique_ptr<KeptRuns> keptRuns;
    std::unique_ptr<GameSession> session;
    bool endReported = false;
};

HostState& host() {
    static HostState* state = new HostState();
    return *state;
}

std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

// HOPDASH_SETTINGS names the file for tests; otherwise the platform's per-user folder.
std::string settingsPath() {
    if (const char* v = std::getenv("HOPDASH_SETTINGS"); v && *v) return v;
    char* dir = SDL_GetPrefPath("hopdash", "hopdash");
    if (!dir) {
        hd::logLine(std::string("host: no folder for the settings (") + SDL_GetError() +
                    "); progress is kept in memory only");
        return {};
    }
    std::string path = std::string(dir) + "settings.json";
    SDL_free(dir);
    return path;
}

void firstStart(int width, int height) {
    HostState& h = host();
    hd::Director& director = hd::Director::instance();
    hd::FileUtils::setResourceRoot(envOr("HOPDASH_RESOURCES", HOPDASH_RESOURCES));

    h.backend = std::make_unique<hd::HeadlessBackend>(width, height);
    director.setBackend(h.backend.get());
    director.setFrameSize(hd::Size(static_cast<float>(width), static_cast<float>(height)));
    h.audio = std::make_unique<hd::SdlMixerAudio>(hd::FileUtils::resourceRoot());

    // Each launch sounds and shakes differently (no seed given); only tools and replays use fixed seeds.
    SessionOptions session;
    session.audio = h.audio.get();
    session.store = settingsPath();
    if (!session.store.empty()) {
        h.keptRuns = std::make_unique<KeptRuns>(KeptRuns::folderBeside(session.store), hd::logLine);
        session.keepRun = [&h](const Replay& run) { h.keptRuns->keep(run); };
    }
    h.session = std::make_unique<GameSession>(std::move(session));
    if (!h.session->started()) hd::logLine("host: the game could not start");
}

// The surface and its drawing context were re-created after the app was away. It may come back
// with another size (the phone was turned while away); touches must map onto the new one.
void surfaceRecreated(int width, int height) {
    hd::Director::instance().setFrameSize(hd::Size(static_cast<float>(width), static_cast<float>(height)));
    host().session->surfaceRecreated();
}

// Game code ran during an entry call; if it ended the game (Back on the home menu), the app is
// told once, so it can finish its activity instead of showing a frozen frame.
void reportEnd() {
    HostState& h = host();
    if (h.endReported || !hd::Director::instance().isEnded()) return;
    h.endReported = true;
    hd::host::tellHostGameEnded();
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    hd::host::setJavaVM(vm);
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL Java_org_hopdash_HopdashNative_nativeSurfaceCreated(JNIEnv*, jclass, jint width,
                                                                           jint height) {
    if (!host().session)
        firstStart(width, height);
    else
        surfaceRecreated(width, height);
    reportEnd();
}

JNIEXPORT void JNICALL Java_org_hopdash_HopdashNative_nativeStep(JNIEnv*, jclass, jint frames) {
    hd::Director& director = hd::Director::instance();
    if (!host().session) return;  // no surface yet: the game has not started
    for (jint i = 0; i < frames; ++i) {
        host().session->step();
        // Like the real view, nothing is drawn while the loop is stopped.
        if (director.isAnimating() && !director.isEnded()) director.render();
    }
    reportEnd();
}

JNIEXPORT void JNICALL Java_org_hopdash_HopdashNative_nativeTouchPointer(JNIEnv*, jclass, jint action, jint pointerId,
                                                                         jfloat x, jfloat y) {
    // The MotionEvent action codes (getActionMasked): down, up, move, cancel, and a further
    // finger's down and up. Every finger is a touch of its own, so a second thumb's press taps
    // even while the first is still down.
    enum { kDown = 0, kUp = 1, kMove = 2, kCancel = 3, kPointerDown = 5, kPointerUp = 6 };
    hd::Director& director = hd::Director::instance();
    if (!host().session) return;
    GameSession& session = *host().session;
    hd::Vec2 p = director.surfaceToDesign(hd::Vec2(x, y));
    switch (action) {
        case kDown:
        case kPointerDown: session.touchBegan(pointerId, p); break;
        case kMove: session.touchMoved(pointerId, p); break;
        case kUp:
        case kPointerUp: session.touchEnded(pointerId, p); break;
        // A system gesture took the touch: let go of what it pressed, activate nothing.
        case kCancel: director.touchCancelled(); break;
        default: break;
    }
    reportEnd();
}

JNIEXPORT void JNICALL Java_org_hopdash_HopdashNative_nativeTouch(JNIEnv* env, jclass cls, jint action, jfloat x,
                                                                  jfloat y) {
    Java_org_hopdash_HopdashNative_nativeTouchPointer(env, cls, action, 0, x, y);
}

JNIEXPORT void JNICALL Java_org_hopdash_HopdashNative_nativeBack(JNIEnv*, jclass) {
    hd::Director::instance().backKey();
    reportEnd();
}

JNIEXPORT void JNICALL Java_org_hopdash_HopdashNative_nativePause(JNIEnv*, jclass) {
    if (auto* app = hd::Application::shared()) app->applicationDidEnterBackground();
    reportEnd();
}

JNIEXPORT void JNICALL Java_org_hopdash_HopdashNative_nativeResume(JNIEnv*, jclass) {
    if (auto* app = hd::Application::shared()) app->applicationWillEnterForeground();
    reportEnd();
}

JNIEXPORT jstring JNICALL Java_org_hopdash_HopdashNative_nativeRunningScene(JNIEnv* env, jclass) {
    hd::Scene* scene = hd::Director::instance().runningScene();
    std::string name = scene ? scene->sceneClassName() : std::string();
    return env->NewStringUTF(name.c_str());
}

JNIEXPORT jlong JNICALL Java_org_hopdash_HopdashNative_nativeRunningSceneId(JNIEnv*, jclass) {
    return static_cast<jlong>(reinterpret_cast<std::uintptr_t>(hd::Director::instance().runningScene()));
}

JNIEXPORT jlong JNICALL Java_org_hopdash_HopdashNative_nativeRandomSeed(JNIEnv*, jclass) {
    return static_cast<jlong>(hd::Random::currentSeed());
}

JNIEXPORT jlong JNICALL Java_org_hopdash_HopdashNative_nativeFrameCount(JNIEnv*, jclass) {
    return static_cast<jlong>(hd::Director::instance().frameCount());
}

}  // extern "C"
