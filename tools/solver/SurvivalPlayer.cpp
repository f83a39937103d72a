#include "tools/solver/SurvivalPlayer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <ostream>

#include "engine/render/Sprite.h"
#include "level/Hero.h"
#include "survival/SurviveScene.h"
#include "tools/sim/Simulator.h"

namespace {

constexpr int kFps = 60;
constexpr int kParallel = 8;  // copies of the game played at once
// A group is the brick that must be jumped and every brick that follows it this closely.
constexpr float kGroupSpan = 400;
constexpr int kMaxHorizon = 300;
// The second jump of a pair takes off at most this many frames after the first one lands.
constexpr int kPairWindow = 45;

using Plan = std::vector<int>;  // tap frames, counted from the frame the plan was made

struct Brick {
    float left, right, y;
    bool ground;  // on the running line: it must be jumped
};

std::vector<Brick> liveBricks(SurviveScene* run) {
    std::vector<Brick> out;
    for (const auto& b : run->blocks()) {
        if (b->getTag() != SurviveScene::kLiveTag || !b->getParent()) continue;
        float half = b->getContentSize().width / 2;
        out.push_back({b->getPositionX() - half, b->getPositionX() + half, b->getPositionY(), b->getPositionY() < 200});
    }
    std::sort(out.begin(), out.end(), [](const Brick& a, const Brick& b) { return a.left < b.left; });
    return out;
}

// Plays the plan on from the current state of this process's game; returns the first offset
// at which the hero was hit or caught, or the horizon when neither happened.
int playOut(Simulator& sim, const Plan& plan, int horizon) {
    SurviveScene* run = sim.survival();
    Hero* hero = run->hero();
    float speed = hero->runSpeed;
    std::size_t next = 0;
    for (int o = 0; o < horizon; ++o) {
        while (next < plan.size() && plan[next] == o) {
            sim.jump();
            ++next;
        }
        sim.frames(1);
        if (run->state() == SurviveScene::kOver || hero->runSpeed < speed) return o;
        speed = hero->runSpeed;
    }
    return horizon;
}

// Each plan on its own copy of the running game: a forked child that plays it and writes the
// result into a pipe. The parent's game does not move.
std::vector<int> evaluate(Simulator& sim, const std::vector<Plan>& plans, int horizon) {
    std::vector<int> results(plans.size(), -1);
    for (std::size_t from = 0; from < plans.size(); from += kParallel) {
        std::size_t to = std::min(plans.size(), from + kParallel);
        struct Child {
            pid_t pid;
            int fd;
        };
        std::vector<Child> children;
        for (std::size_t i = from; i < to; ++i) {
            int fds[2];
            if (pipe(fds) != 0) {
                std::perror("hopdash_solve: pipe");
                std::exit(1);
            }
            pid_t pid = fork();
            if (pid < 0) {
                std::perror("hopdash_solve: fork");
                std::exit(1);
            }
            if (pid == 0) {
                close(fds[0]);
                int r = playOut(sim, plans[i], horizon);
                ssize_t written = write(fds[1], &r, sizeof r);
                _exit(written == static_cast<ssize_t>(sizeof r) ? 0 : 1);  // no destructors, no flushes
            }
            close(fds[1]);
            children.push_back({pid, fds[0]});
        }
        for (std::size_t i = from; i < to; ++i) {
            const Child& c = children[i - from];
            int r = -1;
            if (read(c.fd, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) r = -1;
            close(c.fd);
            waitpid(c.pid, nullptr, 0);
            results[i] = r;
        }
    }
    return results;
}

struct GroupPlan {
    Plan plan;
    bool clean = false;
    int tried = 0;
    std::string group;
};

std::string describeGroup(const std::vector<Brick>& group, float heroX, float speed) {
    std::string s;
    char part[96];
    for (const Brick& b : group) {
        std::snprintf(part, sizeof part, "%s%s %.0f wide at +%.0f", s.empty() ? "" : ", ", b.ground ? "brick" : "bar",
                      b.right - b.left, b.left - heroX);
        s += part;
    }
    std::snprintf(part, sizeof part, " (speed %.0f)", speed);
    return s + part;
}

// Finds the taps that carry the hero over the group that starts with `hazard`.
GroupPlan planGroup(Simulator& sim, const std::vector<Brick>& bricks, const Brick& hazard) {
    SurviveScene* run = sim.survival();
    Hero* hero = run->hero();
    float x = hero->position().x;
    float v = std::max(hero->runSpeed, 1.f);
    std::vector<Brick> group;
    for (const Brick& b : bricks)
        if (b.left >= hazard.left && b.left <= hazard.left + kGroupSpan) group.push_back(b);
    float end = group.back().right;
    int horizon = std::min(kMaxHorizon, static_cast<int>((end + 30 - x) / v * kFps) + 6);
    int lastTakeOff = std::max(0, static_cast<int>((hazard.left - x) / v * kFps) + 2);
    int jumpFrames = static_cast<int>(std::ceil(hero->jumpTime * kFps)) + 1;

    GroupPlan best;
    best.group = describeGroup(group, x, v);
    std::vector<Plan> singles;
    for (int k = 0; k <= lastTakeOff; ++k) singles.push_back({k});
    std::vector<int> hit = evaluate(sim, singles, horizon);
    best.tried += static_cast<int>(singles.size());

    // The middle of the first run of clean take-offs leaves the most room on either side.
    for (std::size_t i = 0; i < singles.size(); ++i) {
        if (hit[i] < horizon) continue;
        std::size_t j = i;
        while (j + 1 < singles.size() && hit[j + 1] >= horizon) ++j;
        best.plan = singles[(i + j) / 2];
        best.clean = true;
        return best;
    }

    // No single jump: pairs. The first jump is any take-off that clears the first brick (the
    // early ones land soonest, so they leave the most room for the second), the second one any
    // take-off from just before the landing on.
    int bestHit = -1;
    for (std::size_t i = 0; i < singles.size(); ++i)
        if (hit[i] > bestHit) bestHit = hit[i], best.plan = singles[i];
    int pastFirst = static_cast<int>((hazard.right + 12 - x) / v * kFps);
    std::vector<Plan> pairs;
    for (std::size_t i = 0; i < singles.size(); ++i) {
        if (hit[i] <= pastFirst) continue;
        int k1 = singles[i][0];
        for (int k2 = k1 + jumpFrames - 2; k2 <= k1 + jumpFrames + kPairWindow && k2 < horizon; ++k2)
            pairs.push_back({k1, k2});
    }
    std::vector<int> pairHit = evaluate(sim, pairs, horizon);
    best.tried += static_cast<int>(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (pairHit[i] >= horizon) {
            best.plan = pairs[i];
            best.clean = true;
            return best;
        }
        if (pairHit[i] > bestHit) bestHit = pairHit[i], best.plan = pairs[i];
    }
    return best;  // hit whatever it does: the plan that is hit latest
}

}  // namespace

SurvivalResult playSurvival(const SurvivalOptions& options) {
    auto started = std::chrono::steady_clock::now();
    SurvivalResult result;
    result.replay.seed = options.seed;
    result.replay.survival = true;
    const int limit = static_cast<int>(options.minutes * 60 * kFps);

    SimOptions simOptions;
    simOptions.seed = options.seed;
    simOptions.resources = options.resources;
    auto sim = std::make_unique<Simulator>(simOptions);
    sim->startSurvival();
    SurviveScene* run = sim->survival();
    Hero* hero = run->hero();

    std::vector<int>& taps = result.replay.taps;
    std::deque<int> pending;  // planned taps still to come, in frames from the start
    float plannedTo = -1e9f;  // groups that start at or before this x have a plan
    GroupPlan current;
    bool planned = false;
    int f = 0;

    sim->jump();  // the first tap only starts the run
    taps.push_back(0);
    while (f < limit && run->state() != SurviveScene::kOver) {
        if (pending.empty() && hero->jumpState == 0) {
            float x = hero->position().x;
            float reach = hero->runSpeed * (hero->jumpTime + 0.3f) + 40;
            std::vector<Brick> bricks = liveBricks(run);
            for (const Brick& b : bricks) {
                if (!b.ground || b.left <= plannedTo || b.right + 12 < x) continue;
                if (b.left - x > reach) break;
                current = planGroup(*sim, bricks, b);
                planned = true;
                result.plansTried += current.tried;
                plannedTo = b.left + kGroupSpan;
                for (int k : current.plan) pending.push_back(f + k);
                break;
            }
        }
        while (!pending.empty() && pending.front() == f) {
            sim->jump();
            taps.push_back(f);
            pending.pop_front();
        }
        float before = hero->runSpeed;
        sim->frames(1);
        ++f;
        if (run->state() != SurviveScene::kOver && hero->runSpeed < before) {
            SurvivalHit h;
            h.frame = f - 1;
            h.metres = run->distance();
            h.speed = before;
            h.searched = planned;
            h.avoidable = planned && current.clean;
            h.plansTried = current.tried;
            h.group = planned ? current.group : "not planned";
            result.hits.push_back(h);
            if (options.progress)
                *options.progress << "hit at " << static_cast<int>(h.metres) << " m, speed " << h.speed << ": "
                                  << h.group << (h.avoidable ? " (a clean plan existed)" : "") << '\n';
        }
    }
    result.caught = run->state() == SurviveScene::kOver;
    result.distance = run->distance();
    result.frames = f;
    result.replay.frames = f;

    // The replay on a new game must come to the same place.
    sim.reset();
    Simulator check(simOptions);
    nlohmann::json end = playReplay(check, result.replay);
    result.replayDistance = end["survival"]["distance"].get<float>();
    result.replayChecked = result.replayDistance == result.distance &&
                           end["survival"]["state"].get<int>() == (result.caught ? SurviveScene::kOver : SurviveScene::kRunning);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return result;
}
