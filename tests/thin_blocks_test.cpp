// Level 45's gate and spinning bar are 6 units wide, far thinner than their 32-unit brick tile.
// Shot as the player sees them, turning, at both densities: every row and column of pixels that
// crosses a bar meets the brick's dark frame on both sides of the bar's face.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/backend/sdl/ImageDecode.h"
#include "tools/sim/Simulator.h"

namespace fs = std::filesystem;

namespace {

using Colour = std::array<uint8_t, 3>;

// An RGBA picture read from a PNG file; empty when it does not decode.
struct Picture {
    int width = 0, height = 0;
    std::vector<Colour> pixels;

    explicit Picture(const std::string& file) {
        std::string problem;
        SDL_Surface* s = hd::decodePngFileRgba(file, problem);
        if (!s) {
            ADD_FAILURE() << file << ": " << problem;
            return;
        }
        width = s->w;
        height = s->h;
        for (int y = 0; y < s->h; ++y) {
            const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < s->w; ++x) pixels.push_back({row[4 * x], row[4 * x + 1], row[4 * x + 2]});
        }
        SDL_FreeSurface(s);
    }
    Colour at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct Tally {
    int ends = 0, framed = 0;
};

// Walks one line of pixels: each run of the tile's colours that holds some face (not only frame:
// a creature's outline is the same dark colour) should start and end on the frame.
void tallyLine(const std::vector<Colour>& line, const std::set<Colour>& tile, const Colour& frame, Tally& t) {
    std::size_t start = 0;
    bool inRun = false, face = false;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        bool on = i < line.size() && tile.count(line[i]);
        if (on && !inRun) inRun = true, start = i, face = false;
        if (on && line[i] != frame) face = true;
        if (!on && inRun) {
            inRun = false;
            if (face && i - start >= 3) {
                t.ends += 2;
                t.framed += (line[start] == frame) + (line[i - 1] == frame);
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
        // The bars' tile, as that density draws it (turned, they are drawn texel for texel).
        Picture tilePicture(std::string(HOPDASH_RESOURCES) + (scale == 1 ? "/brick3.png" : "/brick3@2x.png"));
        ASSERT_GT(tilePicture.width, 0);
        const std::set<Colour> tile(tilePicture.pixels.begin(), tilePicture.pixels.end());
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
            // Around both bars, each 128 long about its foot at (360, 103) and (720, 103).
            for (int foot : {360, 720}) {
                const int x0 = (foot - 132) * scale, x1 = (foot + 132) * scale;
                const int y0 = (640 - 103 - 132) * scale, y1 = 640 * scale;
                for (int y = y0; y < y1; ++y) {
                    std::vector<Colour> line;
                    for (int x = x0; x < x1; ++x) line.push_back(shot.at(x, y));
                    tallyLine(line, tile, frame, t);
                }
                for (int x = x0; x < x1; ++x) {
                    std::vector<Colour> line;
                    for (int y = y0; y < y1; ++y) line.push_back(shot.at(x, y));
                    tallyLine(line, tile, frame, t);
                }
            }
        }
        fs::remove(shotFile);
        ASSERT_GT(t.ends, 500);
        // The whole tile squeezed into the bar shrank its frame to half a unit, which about half
        // the line ends missed at 1x; the few misses left are where a bar's end is cut aslant.
        EXPECT_GE(t.framed, t.ends * 97 / 100) << t.framed << " of " << t.ends << " line ends are frame";
    }
}
