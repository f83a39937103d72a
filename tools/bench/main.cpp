// Frame-cost benchmarks: one fixed step of a busy scene, one software-drawn frame of it at the
// design size, and the allocations a scene at rest makes per step (it should make none).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <new>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/base/Random.h"
#include "engine/render/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "survival/SurviveScene.h"
#include "common/FramePacer.h"
#include "common/Replay.h"
#include "tools/sim/Simulator.h"

// ---- allocation counting: every operator new in this binary goes through here ----

namespace {
std::uint64_t g_allocations = 0;
}

// GCC cannot see that these news and deletes pair up through malloc and free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// The goals missed in this run, each once, for the closing lines and the exit status: a figure
// that misses its goal, or one that could not be measured, fails the bench.
std::vector<std::string> g_missed;

void missGoal(benchmark::State& state, const std::string& what) {
    if (std::find(g_missed.begin(), g_missed.end(), what) == g_missed.end()) g_missed.push_back(what);
    state.SkipWithError(what.c_str());
}

constexpr int kSprites = 300;

// A small opaque-and-translucent image of our own, so the benchmark needs no game assets.
std::string makeBenchAssets() {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "hopdash-bench";
    std::filesystem::create_directories(dir);
    constexpr int kSide = 48;
    std::vector<uint8_t> rgba(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = &rgba[(y * kSide + x) * 4];
            p[0] = static_cast<uint8_t>(x * 5);
            p[1] = static_cast<uint8_t>(y * 5);
            p[2] = 180;
            p[3] = (x < 4 || y < 4 || x >= kSide - 4 || y >= kSide - 4) ? 128 : 255;
        }
    hd::HeadlessBackend::writePng((dir / "bench-box.png").string(), kSide, kSide, rgba);
    return dir.string();
}

enum class Motion { Still, Move, MoveAndTurn };

// A fresh engine on a 960 x 640 headless surface with one scene of kSprites sprites, each
// moving (and turning) forever, or standing still.
class BenchWorld {
public:
    explicit BenchWorld(Motion motion) : backend_(960, 640) {
        hd::Director& d = hd::Director::instance();
        d.reset();
        hd::Random::seed(1);
        hd::FileUtils::setResourceRoot(makeBenchAssets());
        hd::TextureCache::instance().attachBackend(&backend_);
        d.setBackend(&backend_);
        d.setFrameSize(hd::Size(960, 640));
        d.setDesignResolution(hd::Size(960, 640), 0);

        hd::Scene* scene = hd::Scene::create();
        hd::Layer* layer = hd::Layer::create();
        scene->addChild(layer);
        for (int i = 0; i < kSprites; ++i) {
            hd::Sprite* s = hd::Sprite::create("bench-box.png");
            s->setPosition(static_cast<float>(40 + (i * 37) % 880), static_cast<float>(40 + (i * 53) % 560));
            float dx = static_cast<float>(20 + i % 60);
            if (motion == Motion::MoveAndTurn) {
                s->runAction(hd::RepeatForever::create(hd::Sequence::create(
                    {hd::MoveBy::create(1.0f, hd::Vec2(dx, 0)), hd::RotateBy::create(0.5f, 90),
                     hd::MoveBy::create(1.0f, hd::Vec2(-dx, 0)), hd::RotateBy::create(0.5f, -90)})));
            } else if (motion == Motion::Move) {
                s->runAction(hd::RepeatForever::create(hd::Sequence::create(
                    {hd::MoveBy::create(1.0f, hd::Vec2(dx, 0)), hd::MoveBy::create(1.0f, hd::Vec2(-dx, 0))})));
            }
            layer->addChild(s, i % 5);
        }
        d.runWithScene(scene);
        // Let the first frames settle (pending scene, release pool) before measuring.
        for (int i = 0; i < 3; ++i) d.step(FramePacer::kDirectorStep);
    }
    ~BenchWorld() {
        hd::Director& d = hd::Director::instance();
        d.reset();
        d.setBackend(nullptr);
        hd::TextureCache::instance().forgetBackend(&backend_);
    }
    BenchWorld(const BenchWorld&) = delete;
    BenchWorld& operator=(const BenchWorld&) = delete;

private:
    hd::HeadlessBackend backend_;
};

void BM_StepBusyScene(benchmark::State& state) {
    BenchWorld world(Motion::MoveAndTurn);
    hd::Director& d = hd::Director::instance();
    for (auto _ : state) d.step(FramePacer::kDirectorStep);
    state.counters["sprites"] = kSprites;
}
BENCHMARK(BM_StepBusyScene)->Unit(benchmark::kMicrosecond);

// Argument 1: the sprites turn too (the software rasteriser's slow path for rotated quads);
// 0: they only move, so every quad stays an upright rectangle.
void BM_RenderSoftware960x640(benchmark::State& state) {
    BenchWorld world(state.range(0) ? Motion::MoveAndTurn : Motion::Move);
    hd::Director& d = hd::Director::instance();
    for (auto _ : state) {
        d.step(FramePacer::kDirectorStep);  // so each frame draws a different picture, as in play
        d.render();
    }
    state.counters["sprites"] = kSprites;
}
BENCHMARK(BM_RenderSoftware960x640)->ArgName("turning")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A scene at rest must not allocate per step: the count over 1000 steps is reported, and the
// benchmark is marked as failed when it is not zero.
void BM_AllocationsAtRest(benchmark::State& state) {
    BenchWorld world(Motion::Still);
    hd::Director& d = hd::Director::instance();
    // A zero means nothing if the counting operator new is not the one in use.
    std::uint64_t probe = g_allocations;
    delete new std::vector<int>(4);
    if (g_allocations == probe) {
        missGoal(state, "allocations at rest: not measured, operator new is not counted");
        return;
    }
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        std::uint64_t before = g_allocations;
        for (int i = 0; i < 1000; ++i) d.step(FramePacer::kDirectorStep);
        allocations = g_allocations - before;
    }
    state.counters["allocs_per_1000_steps"] = static_cast<double>(allocations);
    if (allocations != 0)
        missGoal(state, "allocations at rest: a scene at rest allocates " + std::to_string(allocations) +
                            " times in 1000 steps (goal none)");
}
BENCHMARK(BM_AllocationsAtRest)->Unit(benchmark::kMicrosecond);

// ---- a long survival run: the game must not grow while it plays ----

#ifndef HOPDASH_SOURCE_DIR
#define HOPDASH_SOURCE_DIR "."
#endif

long nodesIn(const hd::Node* n) {
    long count = 1;
    for (const hd::Node* c : n->getChildren()) count += nodesIn(c);
    return count;
}

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Plays the stored 30-minute run of the autoplayer (its taps, so bricks, hits, lizards and
// speed-ups happen as in play) and samples, once a game minute, the nodes in the scene, the live
// engine objects and the resident memory. The run is flat when the last ten minutes peak no
// higher than the first ten (memory: within 1 MB).
void BM_SurvivalThirtyMinutes(benchmark::State& state) {
    std::string error;
    auto replay = Replay::load(std::string(HOPDASH_SOURCE_DIR) + "/tests/replays/survival-30min.replay", error);
    if (!replay) {
        missGoal(state, "survival run: not measured, no stored run: " + error);
        return;
    }
    constexpr int kMinute = 60 * 60;
    struct Sample {
        long nodes, refs;
        double megabytes;
    };
    std::vector<Sample> samples;
    samples.reserve(64);
    double seconds = 0;
    float metres = 0;
    int frames = 0;
    for (auto _ : state) {
        SimOptions options;
        options.seed = replay->seed;
        Simulator sim(options);
        auto started = std::chrono::steady_clock::now();
        sim.play(*replay, [&](int f) {
            if ((f + 1) % kMinute == 0)
                samples.push_back({nodesIn(hd::Director::instance().runningScene()), hd::Ref::liveCount(),
                                   residentMegabytes()});
            return true;
        });
        frames = replay->frames;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        SurviveScene* run = sim.survival();
        metres = run ? run->distance() : 0;
        if (!run || run->state() != SurviveScene::kRunning) {
            missGoal(state, "survival run: not measured, the stored run no longer lasts: the game changed under it");
            return;
        }
    }
    if (samples.size() < 20) {
        missGoal(state, "survival run: not measured, the stored run is shorter than 20 minutes");
        return;
    }
    auto peak = [&](std::size_t from, std::size_t to, auto field) {
        double m = 0;
        for (std::size_t i = from; i < to; ++i) m = std::max(m, static_cast<double>(samples[i].*field));
        return m;
    };
    std::size_t n = samples.size();
    double nodesEarly = peak(0, 10, &Sample::nodes), nodesLate = peak(n - 10, n, &Sample::nodes);
    double refsEarly = peak(0, 10, &Sample::refs), refsLate = peak(n - 10, n, &Sample::refs);
    double memEarly = peak(0, 10, &Sample::megabytes), memLate = peak(n - 10, n, &Sample::megabytes);
    double gameSeconds = frames / 60.0;
    state.counters["game_minutes"] = gameSeconds / 60;
    state.counters["metres"] = metres;
    state.counters["x_real_time"] = gameSeconds / seconds;
    state.counters["us_per_step"] = seconds * 1e6 / frames;
    state.counters["nodes_first10min"] = nodesEarly;
    state.counters["nodes_last10min"] = nodesLate;
    state.counters["refs_first10min"] = refsEarly;
    state.counters["refs_last10min"] = refsLate;
    state.counters["rss_mb_first10min"] = memEarly;
    state.counters["rss_mb_last10min"] = memLate;
    std::printf("survival, %.0f game minutes (%.0f m): %.0f x real time, %.2f us a step; peak nodes %.0f then %.0f, "
                "live objects %.0f then %.0f, resident %.1f MB then %.1f MB (first and last ten minutes)\n",
                gameSeconds / 60, metres, gameSeconds / seconds, seconds * 1e6 / frames, nodesEarly, nodesLate,
                refsEarly, refsLate, memEarly, memLate);
    if (nodesLate > nodesEarly || refsLate > refsEarly || memLate > memEarly + 1)
        missGoal(state, "survival run: it grows as it plays (goal: the last ten minutes no higher than the first)");
}
BENCHMARK(BM_SurvivalThirtyMinutes)->Iterations(1)->Unit(benchmark::kSecond);

// ---- every scene drawn as a host draws it: a step and a frame on a surface that keeps its
// picture, so only what changed is painted again ----

enum class BenchScene { Home, Select, Level, Survival, Result };

// One step and one software-drawn frame of a scene, a minute of it, on a surface of width x
// height: microseconds a frame, and the share of frames painted whole (the rest paint only what
// changed, or nothing). A surface at the art's own pixels (960 x 640) against a desktop window's
// 1200 x 800, where every picture is drawn stretched.
void BM_SceneFrames(benchmark::State& state) {
    const auto scene = static_cast<BenchScene>(state.range(0));
    const int width = static_cast<int>(state.range(1)), height = width * 2 / 3;
    std::string error;
    const bool survival = scene == BenchScene::Survival;
    auto replay = Replay::load(std::string(HOPDASH_SOURCE_DIR) + (survival ? "/tests/replays/survival-30min.replay"
                                                                            : "/tests/replays/level01.replay"), error);
    if (!replay) {
        missGoal(state, "scene frames: not measured, no stored replay: " + error);
        return;
    }
    constexpr int kFrames = 60 * 60;
    double microseconds = 0, whole = 0;
    for (auto _ : state) {
        SimOptions options;
        options.seed = replay->seed;
        options.surfaceWidth = width;
        options.surfaceHeight = height;
        Simulator sim(options);
        hd::HeadlessBackend backend(width, height);
        backend.setKeepsPicture(true);
        hd::Director& d = hd::Director::instance();
        hd::TextureCache::instance().attachBackend(&backend);
        d.setBackend(&backend);
        d.setFrameSize(hd::Size(static_cast<float>(width), static_cast<float>(height)));
        hd::TextureCache::instance().reloadAll();
        if (scene == BenchScene::Home) sim.startHome();
        else if (scene == BenchScene::Select) sim.startSelect();
        else sim.startReplay(*replay);
        const bool played = scene == BenchScene::Level || survival;
        // Past the scene's way in (level 1 and the run with their replay's taps); the result
        // screen after level 1's whole replay.
        const int settle = scene == BenchScene::Result ? replay->frames : 90;
        if (played || scene == BenchScene::Result)
            sim.follow(*replay, 0, settle);
        else
            sim.frames(settle);
        // Level 1 until its replay ends (its result follows), the others a minute.
        const int frames = scene == BenchScene::Level ? std::min(kFrames, replay->frames - settle) : kFrames;
        long wholeFrames = 0;
        auto started = std::chrono::steady_clock::now();
        auto drawn = [&](int) {
            d.render();
            if (!d.renderer()->stats().partial) ++wholeFrames;
            return true;
        };
        if (played) {
            sim.follow(*replay, settle, settle + frames, drawn);
        } else {
            for (int i = 0; i < frames; ++i) {
                sim.frames(1);
                drawn(i);
            }
        }
        microseconds = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count() / frames;
        whole = static_cast<double>(wholeFrames) / frames;
        d.reset();
        d.setBackend(nullptr);
        hd::TextureCache::instance().forgetBackend(&backend);
    }
    static const char* names[] = {"home menu", "level list", "level 1 in play", "survival run", "result screen"};
    state.counters["us_per_frame"] = microseconds;
    state.counters["whole_share"] = whole;
    std::printf("scene %s at %dx%d, software, a step and a frame: %.0f us a frame, %.0f %% of frames painted whole\n",
                names[state.range(0)], width, height, microseconds, whole * 100);
}
BENCHMARK(BM_SceneFrames)
    ->ArgNames({"scene", "width"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {960, 1200}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Level 1's stored replay fifty times in one process, each on a new simulator as a test or the
// solver makes them: the speed against real time once the process is warm.
void BM_FiftyReplaysInOneProcess(benchmark::State& state) {
    std::string error;
    auto replay = Replay::load(std::string(HOPDASH_SOURCE_DIR) + "/tests/replays/level01.replay", error);
    if (!replay) {
        missGoal(state, "fifty replays: not measured, no stored replay: " + error);
        return;
    }
    constexpr int kRuns = 50;
    double seconds = 0;
    for (auto _ : state) {
        auto started = std::chrono::steady_clock::now();
        for (int i = 0; i < kRuns; ++i) {
            SimOptions options;
            options.seed = replay->seed;
            Simulator sim(options);
            benchmark::DoNotOptimize(playReplay(sim, *replay));
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    double gameSeconds = kRuns * replay->frames / 60.0;
    state.counters["x_real_time"] = gameSeconds / seconds;
    std::printf("simulator: fifty replays of level 1 in one process, %.0f s of play in %.3f s: %.0f x real time "
                "(goal at least 2000 x; 820 x before)\n", gameSeconds, seconds, gameSeconds / seconds);
    if (gameSeconds / seconds < 2000) {
        char what[160];
        std::snprintf(what, sizeof what, "simulator, fifty replays in one process: %.0f x real time (goal at least 2000 x)",
                      gameSeconds / seconds);
        missGoal(state, what);
    }
}
BENCHMARK(BM_FiftyReplaysInOneProcess)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Google Benchmark's own main, then the goals missed, named last where they are seen.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    for (const std::string& what : g_missed) std::printf("goal missed: %s\n", what.c_str());
    return g_missed.empty() ? 0 : 1;
}
