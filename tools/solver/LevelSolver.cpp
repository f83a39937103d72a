#include "tools/solver/LevelSolver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <set>

#include "engine/base/Random.h"
#include "engine/render/Label.h"
#include "engine/scene/Director.h"
#include "level/CoreLevel.h"
#include "level/GameScene.h"
#include "level/Hero.h"
#include "tools/sim/Simulator.h"

namespace {

constexpr int kFramesPerSecond = 60;
// Level time one candidate may use: enough for every life to be spent on a slow run.
constexpr int kFrameCap = 90 * kFramesPerSecond;
// How wide a stuck beam may grow.
constexpr std::size_t kMaxBeam = 64;

GameScene* runningGameScene() {
    hd::Scene* s = hd::Director::instance().runningScene();
    if (!s) return nullptr;
    for (hd::Node* c : s->getChildren())
        if (auto* g = dynamic_cast<GameScene*>(c)) return g;
    return nullptr;
}

// Whether anything on the course moves by the clock: then when a run starts matters, not only
// where the hero jumps. That covers blocks and creatures, timers on the level, and props outside
// every registry (a bobbing trigger star that must be met at its lowest). Help stars rock in
// place on every course that has one, and the hero, the tap prompt and the hidden result screen
// animate everywhere, so they do not count.
bool movesByClock(const hd::Node* node, const CoreLevel* level) {
    const Hero* hero = level->hero.get();
    const hd::Node* always[] = {hero->hitBox(), hero->body(), hero->light(), level->tapPrompt, level->scoreLayer,
                                level->messagePanel};
    for (const hd::Node* skip : always)
        if (node == skip) return false;
    for (const auto& star : level->stars)
        if (node == star.get()) return false;
    if (node->numberOfRunningActions() > 0) return true;
    for (const hd::Node* child : node->getChildren())
        if (movesByClock(child, level)) return true;
    return false;
}

int takenStars(const CoreLevel* level) {
    int n = 0;
    for (const auto& star : level->stars) n += star->isVisible() ? 0 : 1;
    return n;
}

bool courseMovesByClock(CoreLevel* level) {
    for (const auto& b : level->blocks)  // in the tree or not, a moving block counts
        if (b->numberOfRunningActions() > 0) return true;
    return movesByClock(level, level);
}

}  // namespace

double Outcome::score() const {
    // Progress across the screen counts; each life given up costs some of it, so that a run
    // that got as far without dying ranks first. A star taken is worth some progress too: the
    // course it changes may be the only one that can be passed, though the run ends sooner.
    return x + 120.0 * starsTaken - 150.0 * acceptedDeaths - 0.001 * static_cast<double>(taps.size());
}

int framesForResult(int passFrame, int stars) {
    // The step of passFrame passes; the result opens 2 s later and the first star 1 s after that.
    return passFrame + 1 + 2 * kFramesPerSecond + kFramesPerSecond + stars * kFramesPerSecond / 2 + kFramesPerSecond;
}

Outcome playCandidate(Simulator& sim, int level, uint64_t seed, const std::vector<int>& taps, int frameCap,
                      const std::function<hd::Scene*()>& makeCourse) {
    Outcome o;
    // startLevel does not reseed: seed first, so that the run is the one a new simulator gives.
    hd::Random::seed(seed);
    if (makeCourse) {
        hd::Director::instance().replaceScene(makeCourse());
        hd::Director::instance().applyPendingSceneChange();
    } else {
        sim.startLevel(level);
    }
    GameScene* game = runningGameScene();
    CoreLevel* lvl = game ? game->level() : nullptr;
    if (!lvl || !lvl->hero) return o;  // TimedOut: nothing to play
    Hero* hero = lvl->hero.get();
    o.lifeCount = lvl->lifeCount;
    o.lives = game->lives();
    o.timed = courseMovesByClock(lvl);

    std::size_t next = 0;
    bool wasBusy = lvl->isBusy;
    int unansweredDeath = -1;
    float deathX = 0;
    for (int f = 0; f < frameCap; ++f) {
        bool canStart = !lvl->isBusy && !lvl->started && game->state() != GameScene::kEnded;
        bool canJump = lvl->started && !lvl->isBusy && hero->jumpState == 0;
        o.ground.push_back(canJump ? 1 : 0);
        if (next >= taps.size() && canStart) {
            o.frame = unansweredDeath >= 0 ? unansweredDeath : f;
            o.x = unansweredDeath >= 0 ? deathX : hero->position().x;
            o.kind = unansweredDeath >= 0 ? Outcome::Kind::Died : Outcome::Kind::Waiting;
            if (unansweredDeath >= 0) o.restartFrame = f;
            o.lives = game->lives();
            o.ground.resize(static_cast<std::size_t>(o.frame) + 1);
            o.starsTaken = takenStars(lvl);
            return o;
        }
        for (; next < taps.size() && taps[next] <= f; ++next) {
            if (taps[next] < f) continue;
            bool wasStarted = lvl->started;
            int wasJumping = hero->jumpState;
            sim.jump();
            bool started = !wasStarted && lvl->started;
            bool jumped = wasJumping == 0 && hero->jumpState == 1;
            if (started || jumped) {
                o.taps.push_back(f);
                o.startTap.push_back(started);
            }
        }
        float xBefore = hero->position().x;
        int livesBefore = game->lives();
        sim.frames(1);
        o.lives = game->lives();
        o.deaths = o.lifeCount - o.lives;
        if (unansweredDeath < 0) o.acceptedDeaths = o.deaths;
        if (lvl->checkPassed()) {
            o.kind = Outcome::Kind::Passed;
            o.frame = f;
            o.x = hero->position().x;
            o.starsTaken = takenStars(lvl);
            return o;
        }
        if (lvl->isBusy && !wasBusy) {
            if (o.lives == 0 || game->state() == GameScene::kEnded) {
                o.kind = Outcome::Kind::GameOver;
                o.frame = f;
                o.x = xBefore;
                o.starsTaken = takenStars(lvl);
                return o;
            }
            if (next >= taps.size() && unansweredDeath < 0) {
                unansweredDeath = f;
                o.acceptedDeaths = livesBefore - o.lives > 0 ? o.deaths - 1 : o.deaths;
                deathX = xBefore;
            }
        }
        wasBusy = lvl->isBusy;
    }
    o.kind = Outcome::Kind::TimedOut;
    o.frame = frameCap;
    o.x = hero->position().x;
    o.starsTaken = takenStars(lvl);
    return o;
}

namespace {

using Taps = std::vector<int>;

Taps with(Taps taps, int t) {
    taps.push_back(t);
    return taps;
}

// The next candidates to try after `p`, latest jumps first.
std::vector<Taps> childrenOf(const Outcome& p, int budget) {
    std::vector<Taps> out;
    static const int kStartDelays[] = {0, 8, 15, 23, 30, 40, 50, 60, 75, 90, 105, 120};
    auto addStarts = [&](int from) {
        for (int delay : kStartDelays) {
            out.push_back(with(p.taps, from + delay));
            if (!p.timed) break;  // on a still course only where the hero jumps matters
        }
    };
    if (p.kind == Outcome::Kind::Waiting) {
        addStarts(p.frame);
        return out;
    }
    if (p.kind != Outcome::Kind::Died) return out;

    const int d = p.frame;
    const int lo = p.taps.empty() ? 0 : p.taps.back() + 1;
    auto onGround = [&](int t) { return t >= 0 && t < static_cast<int>(p.ground.size()) && p.ground[t]; };

    // A jump shortly before the death: the latest frames one by one, earlier ones more sparsely.
    static const int kBack[] = {0,  1,  2,  3,  4,  5,  6,  8,  10, 12, 14, 17, 20, 23, 26,
                                30, 34, 38, 43, 48, 54, 60, 67, 75, 84, 95, 110, 125};
    for (int back : kBack) {
        int t = d - back;
        if (t >= lo && onGround(t)) out.push_back(with(p.taps, t));
    }
    // The last jump moved earlier or later.
    if (!p.taps.empty() && !p.startTap.back()) {
        const int last = p.taps.back();
        const int prev = p.taps.size() >= 2 ? p.taps[p.taps.size() - 2] : -1;
        Taps base(p.taps.begin(), p.taps.end() - 1);
        static const int kShift[] = {1, 2, 3, 4, 6, 8, 11, 15, 20, 26, 33, 41, 50};
        for (int s : kShift) {
            for (int t : {last - s, last + s}) {
                if (t <= prev || t > d) continue;
                if (t < last && !onGround(t)) continue;
                out.push_back(with(base, t));
            }
        }
    }
    // Or give up this life and start again.
    if (p.deaths <= budget && p.restartFrame >= 0) addStarts(p.restartFrame);
    return out;
}

bool better(const Outcome& a, const Outcome& b) { return a.score() > b.score(); }

// When the current run began: on a course that moves by the clock, runs that began at other
// moments meet the obstacles in other phases, so they are different plans however far they got.
int startOfRun(const Outcome& o) {
    for (std::size_t i = o.taps.size(); i-- > 0;)
        if (o.startTap[i]) return o.taps[i];
    return -1;
}

// Reorders the sorted candidates so that the first `width` hold the best of each start moment
// and each count of stars taken before any second-best: a beam of near-copies of one plan gets
// stuck where that plan does, and a plan that took a star plays on another course.
void spreadOverStarts(std::vector<Outcome>& sorted, std::size_t width) {
    std::vector<Outcome> first, rest;
    std::set<std::pair<int, int>> seen;
    for (Outcome& o : sorted) {
        if (first.size() < width && seen.insert({startOfRun(o), o.starsTaken}).second) first.push_back(std::move(o));
        else rest.push_back(std::move(o));
    }
    first.insert(first.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    sorted = std::move(first);
}

bool betterSolution(const Outcome& a, const Outcome& b) {
    if (a.deaths != b.deaths) return a.deaths < b.deaths;
    return a.frame < b.frame;
}

int starsFor(int lives, int lifeCount) {
    double exact = static_cast<double>(lives) * 5.0 / static_cast<double>(lifeCount);
    return std::min(5, static_cast<int>(std::lround(exact)));
}

// Moves each tap to the middle of the frames where it still passes the level with no more deaths,
// one tap at a time: the search finds jumps at the last moment, and a replay that only just
// clears a block breaks at the smallest change of the course.
Outcome centreTaps(Outcome best, const std::function<Outcome(const Taps&)>& play) {
    constexpr int kReach = 40;
    auto passesWith = [&](const Taps& taps, Outcome& out) {
        out = play(taps);
        return out.kind == Outcome::Kind::Passed && out.deaths <= best.deaths && out.taps == taps;
    };
    for (std::size_t i = 0; i < best.taps.size(); ++i) {
        Taps taps = best.taps;
        const int at = taps[i];
        const int lo = i > 0 ? taps[i - 1] + 1 : 0;
        const int hi = i + 1 < taps.size() ? taps[i + 1] - 1 : best.frame;
        Outcome scratch;
        int first = at, last = at;
        for (int t = at - 1; t >= lo && t >= at - kReach; --t) {
            taps[i] = t;
            if (!passesWith(taps, scratch)) break;
            first = t;
        }
        for (int t = at + 1; t <= hi && t <= at + kReach; ++t) {
            taps[i] = t;
            if (!passesWith(taps, scratch)) break;
            last = t;
        }
        taps[i] = (first + last) / 2;
        if (taps[i] != at && passesWith(taps, scratch)) best = std::move(scratch);
    }
    return best;
}

}  // namespace

SolveResult solveLevel(const SolveOptions& options) {
    using Clock = std::chrono::steady_clock;
    const auto began = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - began).count(); };
    SolveResult result;
    result.replay.seed = options.seed;
    result.replay.level = options.level;

    std::optional<Outcome> found;
    {
        SimOptions simOptions;
        simOptions.seed = options.seed;
        simOptions.resources = options.resources;
        auto sim = std::make_unique<Simulator>(simOptions);
        auto play = [&](const Taps& taps) {
            ++result.trials;
            return playCandidate(*sim, options.level, options.seed, taps, kFrameCap, options.makeCourse);
        };
        Outcome root = play({});
        if (root.lifeCount <= 0) {
            result.message = "level " + std::to_string(options.level) + " could not be started";
            result.seconds = elapsed();
            return result;
        }
        const int maxDeaths = options.maxDeaths >= 0 ? std::min(options.maxDeaths, root.lifeCount - 1)
                                                     : root.lifeCount - 1;

        for (int budget = 0; budget <= maxDeaths && !found; ++budget) {
            // Each budget gets its share of what time is left; a budget that runs dry early
            // leaves its time to the next.
            // Fewer deaths are worth more, and most courses need none: each budget gets half of
            // what is left, the last one all of it.
            const double left = options.timeLimitSeconds - elapsed();
            const double budgetEnd = elapsed() + (budget == maxDeaths ? left : left / 2);
            std::set<Taps> tried{{}};
            std::vector<Outcome> beam{root};
            std::vector<Outcome> stash;
            int round = 0;
            // A beam that keeps dying at the same place holds near-copies of one plan: widen it
            // so that the plans waiting in the stash (other start times) get their turn.
            std::size_t width = static_cast<std::size_t>(options.beamWidth);
            double bestX = -1e9;
            int stale = 0;
            while (!beam.empty() && elapsed() < budgetEnd) {
                std::vector<Outcome> next;
                for (const Outcome& parent : beam) {
                    for (Taps& taps : childrenOf(parent, budget)) {
                        if (!tried.insert(taps).second) continue;
                        Outcome child = play(taps);
                        if (child.taps != taps && !tried.insert(child.taps).second) continue;
                        if (child.acceptedDeaths > budget) continue;
                        if (child.kind == Outcome::Kind::Passed) {
                            if (!found || betterSolution(child, *found)) found = std::move(child);
                            continue;
                        }
                        if (child.kind == Outcome::Kind::GameOver || child.kind == Outcome::Kind::TimedOut) continue;
                        next.push_back(std::move(child));
                    }
                    if (elapsed() >= budgetEnd) break;
                }
                if (found) break;
                std::sort(next.begin(), next.end(), better);
                if (!next.empty() && next.front().x > bestX + 1) {
                    bestX = next.front().x;
                    stale = 0;
                } else if (++stale >= 2 && width < kMaxBeam) {
                    width *= 2;
                    stale = 0;
                }
                spreadOverStarts(next, width);
                std::size_t keep = std::min(next.size(), width);
                stash.insert(stash.end(), std::make_move_iterator(next.begin() + static_cast<long>(keep)),
                             std::make_move_iterator(next.end()));
                next.resize(keep);
                if (next.empty() && !stash.empty()) {
                    // Stuck: go back to the best of what was left behind.
                    std::sort(stash.begin(), stash.end(), better);
                    std::size_t take = std::min(stash.size(), width);
                    next.assign(std::make_move_iterator(stash.begin()),
                                std::make_move_iterator(stash.begin() + static_cast<long>(take)));
                    stash.erase(stash.begin(), stash.begin() + static_cast<long>(take));
                }
                beam = std::move(next);
                ++round;
                if (options.progress && !beam.empty()) {
                    *options.progress << "level " << options.level << " deaths<=" << budget << " round " << round
                                      << ": best x " << static_cast<int>(beam.front().x) << " at frame "
                                      << beam.front().frame << ", " << beam.front().taps.size() << " taps, "
                                      << result.trials << " trials, " << static_cast<int>(elapsed() * 1000)
                                      << " ms\n";
                }
            }
            if (!found && options.progress)
                *options.progress << "level " << options.level << ": nothing with at most " << budget << " deaths ("
                                  << (beam.empty() ? "search exhausted" : "time up") << ")\n";
        }
        if (found) {
            found = centreTaps(std::move(*found), play);
            if (options.progress)
                *options.progress << "level " << options.level << ": taps moved to the middle of their windows, "
                                  << result.trials << " trials, " << static_cast<int>(elapsed() * 1000) << " ms\n";
        }
        if (!found) {
            result.message = "level " + std::to_string(options.level) + " was not passed with at most " +
                             std::to_string(maxDeaths) + " deaths within " +
                             std::to_string(static_cast<int>(options.timeLimitSeconds)) + " s (" +
                             std::to_string(result.trials) + " trials)";
            result.seconds = elapsed();
            return result;
        }
    }

    result.deaths = found->deaths;
    result.stars = starsFor(found->lives, found->lifeCount);
    result.replay.taps = found->taps;
    result.replay.frames = framesForResult(found->frame, result.stars);

    if (options.makeCourse) {
        result.passed = true;
        result.seconds = elapsed();
        return result;
    }
    // The search reused one simulator; check that a new one plays the replay the same way.
    SimOptions freshOptions;
    freshOptions.seed = options.seed;
    freshOptions.resources = options.resources;
    Simulator fresh(freshOptions);
    nlohmann::json end = playReplay(fresh, result.replay);
    const nlohmann::json& lvl = end["level"];
    bool shown = lvl.value("resultShown", false) && lvl.value("starsShown", -1) == result.stars &&
                 lvl.value("starCount", -1) == result.stars;
    result.seconds = elapsed();
    if (!shown) {
        result.message = "the replay found for level " + std::to_string(options.level) +
                         " does not pass when played on a new simulator: " + lvl.dump();
        return result;
    }
    result.passed = true;
    return result;
}
