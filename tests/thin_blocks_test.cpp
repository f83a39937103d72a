// Level 45's gate and spinning bar are 6 units wide, far thinner than their 32-unit brick tile.
// Shot as the player sees them, turning, at both densities: every row (or column, for a bar lying
// flatter than 45 degrees) of pixels that crosses a bar meets the brick's dark frame on both sides
// of the bar's face.
#include <gtest/gtest.h>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "png_picture.h"
#include "tools/sim/Simulator.h"

namespace fs = std::filesystem;

namespace {

using Colour = std::array<uint8_t, 3>;

// How far (in RGB) a pixel may be from the tile's colours and their blends and still show it,
// and from the frame's colour and still show the frame.
constexpr int kOnTile = 24;
constexpr int kNear = 40;

// An RGBA picture read from a PNG file; empty when it does not decode.
using Picture = PngPicture;

struct Tally {
    int ends = 0, framed = 0;
};

int distance2(const Colour& a, const Colour& b) {
    int d = 0;
    for (int i = 0; i < 3; ++i) d += (a[i] - b[i]) * (a[i] - b[i]);
    return d;
}

// Whether a pixel shows the tile: one of its colours, or a blend of two of them (a turned
// picture's pixels are means of the samples they hold).
bool onTile(const Colour& c, const std::set<Colour>& tile) {
    for (const Colour& a : tile)
        for (const Colour& b : tile) {
            // The nearest point to c on the segment from a to b.
            double ab2 = 0, t = 0;
            for (int i = 0; i < 3; ++i) ab2 += (b[i] - a[i]) * (b[i] - a[i]), t += (c[i] - a[i]) * (b[i] - a[i]);
            t = ab2 > 0 ? std::clamp(t / ab2, 0.0, 1.0) : 0;
            double d2 = 0;
            for (int i = 0; i < 3; ++i) {
                const double p = a[i] + t * (b[i] - a[i]) - c[i];
                d2 += p * p;
            }
            if (d2 <= kOnTile * kOnTile) return true;
        }
    return false;
}

// How much of a pixel is frame: the weight of the frame's colour in the blend of it and one other
// colour (of the tile, or the scenery's `outside`) that comes nearest the pixel.
double frameShare(const Colour& c, const Colour& frame, const std::set<Colour>& tile, const Colour& outside) {
    double best = 1e18, share = 0;
    auto tryBlend = [&](const Colour& other) {
        double ab2 = 0, t = 0;
        for (int i = 0; i < 3; ++i) ab2 += (frame[i] - other[i]) * (frame[i] - other[i]), t += (c[i] - other[i]) * (frame[i] - other[i]);
        t = ab2 > 0 ? std::clamp(t / ab2, 0.0, 1.0) : 1;
        double d2 = 0;
        for (int i = 0; i < 3; ++i) {
            const double p = other[i] + t * (frame[i] - other[i]) - c[i];
            d2 += p * p;
        }
        if (d2 < best) best = d2, share = t;
    };
    for (const Colour& other : tile) tryBlend(other);
    tryBlend(outside);
    return share;
}

// Walks one line of pixels: each run of the tile's colours that holds some face (not only frame:
// a creature's outline is the same dark colour) should start and end on the frame. A turned
// picture's edge is smoothed, its pixels blends of the frame with the scenery outside and the face
// inside: an end is framed when its two outermost pixels hold at least half a pixel of frame.
void tallyLine(const std::vector<Colour>& line, const std::set<Colour>& tile, const Colour& frame, Tally& t) {
    auto isFrame = [&](std::size_t i) { return distance2(line[i], frame) <= kNear * kNear; };
    auto framedEnd = [&](std::size_t outer, std::size_t inner, std::size_t outside) {
        return frameShare(line[outer], frame, tile, line[outside]) + frameShare(line[inner], frame, tile, line[outside]) >= 0.5;
    };
    std::size_t start = 0;
    bool inRun = false, face = false;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        bool on = i < line.size() && onTile(line[i], tile);
        if (on && !inRun) inRun = true, start = i, face = false;
        if (on && !isFrame(i)) face = true;
        if (!on && inRun) {
            inRun = false;
            if (face && i - start >= 3 && start > 0 && i < line.size()) {
                t.ends += 2;
                t.framed += framedEnd(start, start + 1, start - 1) + framedEnd(i - 1, i - 2, i);
            }
        }
    }
}

}  // namespace

TEST(ThinBlocks, Level45BarsShowTheirFrameOnBothSidesWhileTheyTurn) {
    const std::string shotFile =
        (fs::temp_directory_path() / ("hopdash-thin-" + std::to_string(::getpid()) + ".png")).string();
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        // The bars' tile, as that density draws it (turned, their pixels blend its colours).
        Picture tilePicture(std::string(HOPDASH_RESOURCES) + (scale == 1 ? "/brick3.png" : "/brick3@2x.png"));
        ASSERT_GT(tilePicture.width, 0);
        std::set<Colour> tile;
        for (const auto& p : tilePicture.rgba) tile.insert({p[0], p[1], p[2]});
        const Colour frame = tilePicture.at(0, 0);

        Simulator sim;
        sim.execute("scene level 45");
        sim.execute("jump");
        Tally t;
        for (int moment = 0; moment < 8; ++moment) {  // a quarter of the spinning bar's turn apart
            sim.execute("frames 15");
            ASSERT_TRUE(sim.shot(shotFile, scale));
            Picture shot(shotFile);
            ASSERT_EQ(shot.width, 960 * scale);
            // Across each bar, by rows where it stands steeper than 45 degrees, by columns where it
            // lies flatter, leaving out its ends (cut aslant, they have no frame of their own).
            const nlohmann::json tree = sim.tree();
            std::vector<std::array<float, 4>> boxes;  // of the bars, from the scene's tree
            auto findBars = [&](const nlohmann::json& node, auto&& self) -> void {
                if (node.value("image", "") == "brick3.png") boxes.push_back(node["box"].get<std::array<float, 4>>());
                for (const nlohmann::json& child : node.value("children", nlohmann::json::array())) self(child, self);
            };
            findBars(tree, findBars);
            for (const auto& [bx, by, bw, bh] : boxes) {
                const int x0 = std::max(0, int((bx - 4) * scale)), x1 = std::min(960 * scale, int((bx + bw + 4) * scale));
                const int y0 = std::max(0, int((640 - by - bh - 4) * scale)), y1 = std::min(640 * scale, int((640 - by + 4) * scale));
                if (bh >= bw) {
                    for (int y = y0 + 12 * scale; y < y1 - 12 * scale; ++y) {
                        std::vector<Colour> line;
                        for (int x = x0; x < x1; ++x) line.push_back(shot.at(x, y));
                        tallyLine(line, tile, frame, t);
                    }
                } else {
                    for (int x = x0 + 12 * scale; x < x1 - 12 * scale; ++x) {
                        std::vector<Colour> line;
                        for (int y = y0; y < y1; ++y) line.push_back(shot.at(x, y));
                        tallyLine(line, tile, frame, t);
                    }
                }
            }
            ASSERT_EQ(boxes.size(), 2u) << tree.dump();
        }
        fs::remove(shotFile);
        ASSERT_GT(t.ends, 500);
        // The whole tile squeezed into the bar shrank its frame to half a unit, which about two in
        // five of the line ends missed at 1x.
        EXPECT_GE(t.framed, t.ends * 97 / 100) << t.framed << " of " << t.ends << " line ends are frame";
    }
}
