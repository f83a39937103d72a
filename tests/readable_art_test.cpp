// What a player must find at a glance on a phone, measured on shots of the real game: the hero
// against what is around him as he jumps, and the survival run's messages, which nothing of the
// world may cover.
#include <gtest/gtest.h>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "png_picture.h"
#include "tools/sim/Simulator.h"

namespace fs = std::filesystem;

namespace {

using Colour = std::array<int, 3>;
constexpr Colour kOutline{0x2b, 0x1d, 0x3a};

struct Picture : PngPicture {
    using PngPicture::PngPicture;
    Colour at(int x, int y) const {
        const auto p = PngPicture::at(x, y);
        return {p[0], p[1], p[2]};
    }
};

double luminance(const Colour& c) {
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c[0]) + 0.7152 * lin(c[1]) + 0.0722 * lin(c[2]);
}

double contrast(const Colour& a, const Colour& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

int distance2(const Colour& a, const Colour& b) {
    int d = 0;
    for (int i = 0; i < 3; ++i) d += (a[i] - b[i]) * (a[i] - b[i]);
    return d;
}

// The hero's body colour as his sprite sheet paints it: its commonest opaque colour, leaving out
// the outline and a light rim.
Colour sheetBodyColour() {
    Picture sheet(std::string(HOPDASH_RESOURCES) + "/vemo-sheet@2x.png");
    std::map<Colour, int> count;
    for (const auto& p : sheet.rgba) {
        const Colour c{p[0], p[1], p[2]};
        if (p[3] == 255 && distance2(c, kOutline) > 30 * 30 && luminance(c) < 0.8) ++count[c];
    }
    return std::max_element(count.begin(), count.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

struct Box {
    float x = 0, y = 0, w = 0, h = 0;
};

// The first visible node of the tree drawing an image whose name starts with `prefix`.
bool findImage(const nlohmann::json& node, const std::string& prefix, Box& box) {
    if (!node.value("visible", true)) return false;
    if (node.value("image", "").rfind(prefix, 0) == 0) {
        auto b = node["box"].get<std::array<float, 4>>();
        box = {b[0], b[1], b[2], b[3]};
        return true;
    }
    for (const nlohmann::json& child : node.value("children", nlohmann::json::array()))
        if (findImage(child, prefix, box)) return true;
    return false;
}

// The colours covering at least `share` of the pixels, each the mean of its 4-bit bin.
std::vector<Colour> commonColours(const std::vector<Colour>& pixels, double share) {
    std::map<Colour, std::array<long, 4>> bins;
    for (const Colour& c : pixels) {
        auto& b = bins[{c[0] >> 4, c[1] >> 4, c[2] >> 4}];
        for (int i = 0; i < 3; ++i) b[i] += c[i];
        ++b[3];
    }
    std::vector<Colour> out;
    for (const auto& [key, b] : bins)
        if (b[3] >= share * pixels.size()) out.push_back({int(b[0] / b[3]), int(b[1] / b[3]), int(b[2] / b[3])});
    return out;
}

struct Moment {
    const char* name;
    const char* scene;
    const char* play;  // simulator commands after the scene starts
};

}  // namespace

// Mid-somersault, at phone size, the hero's body is at least 3:1 against every colour around the
// frame he is drawn in: sky, hills, meadow, the lamp's glow, a brick beside him, the run's sky.
TEST(ReadableArt, TheHerosBodyStandsOutFromWhatIsAroundHim) {
    const std::string shotFile =
        (fs::temp_directory_path() / ("hopdash-hero-" + std::to_string(::getpid()) + ".png")).string();
    const Colour sheetBody = sheetBodyColour();
    const Moment moments[] = {
        {"level 1, over the sky and the far hills", "scene level 1", "jump; frames 12; jump; frames 24"},
        {"level 13, among orange bricks", "scene level 13", "jump; frames 12; jump; frames 24"},
        {"level 16, inside his lamp", "scene level 16", "jump; frames 12; jump; frames 24"},
        {"level 19, beside a brick", "scene level 19", "jump; frames 12; jump; frames 24"},
        {"level 45, by the spinning bars", "scene level 45", "jump; frames 12; jump; frames 24"},
        {"level 49, under the saucers", "scene level 49", "jump; frames 12; jump; frames 24"},
        {"level 15, running on the meadow", "scene level 15", "jump; frames 40"},
        {"the survival run", "scene survival", "jump; wait 6; jump; frames 20"},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        Simulator sim;
        sim.execute("surface 585 390");
        sim.execute(m.scene);
        sim.execute(m.play);
        ASSERT_TRUE(sim.shot(shotFile, 1));
        Picture shot(shotFile);
        ASSERT_GT(shot.height, 0);
        Box figure;
        ASSERT_TRUE(findImage(sim.tree(), "vemo-", figure)) << "the hero is not on the screen";
        const double k = shot.height / 640.0;
        auto px = [&](float x) { return std::clamp(int(std::floor(x * k)), 0, shot.width); };
        auto py = [&](float y) { return std::clamp(int(std::floor((640 - y) * k)), 0, shot.height); };
        const int x0 = px(figure.x), x1 = px(figure.x + figure.w), y0 = py(figure.y + figure.h), y1 = py(figure.y);

        // His body as drawn: the mean of his pixels near the sheet's body colour.
        std::array<long, 3> sum{};
        long n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (Colour c = shot.at(x, y); distance2(c, sheetBody) <= 40 * 40) {
                    for (int i = 0; i < 3; ++i) sum[i] += c[i];
                    ++n;
                }
        ASSERT_GE(n, 4) << "no pixel of his body found";
        const Colour body{int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)};

        // What is around him: a ring 2 to 8 pixels outside his frame.
        std::vector<Colour> ring;
        for (int y = std::max(0, y0 - 8); y < std::min(shot.height, y1 + 8); ++y)
            for (int x = std::max(0, x0 - 8); x < std::min(shot.width, x1 + 8); ++x)
                if (x < x0 - 2 || x >= x1 + 2 || y < y0 - 2 || y >= y1 + 2) ring.push_back(shot.at(x, y));
        for (const Colour& c : commonColours(ring, 0.08))
            EXPECT_GE(contrast(body, c), 3.0) << "body (" << body[0] << "," << body[1] << "," << body[2]
                                              << ") on (" << c[0] << "," << c[1] << "," << c[2] << ")";
    }
    fs::remove(shotFile);
}

namespace {

struct Drawn {
    std::string what;
    Box box;
    int opacity;
};

// Every visible node drawing a picture or a text, with its box and opacity.
void collect(const nlohmann::json& node, std::vector<Drawn>& out) {
    if (!node.value("visible", true)) return;
    const std::string what = node.contains("text") ? node.value("text", "") : node.value("image", "");
    if (!what.empty()) {
        auto b = node["box"].get<std::array<float, 4>>();
        // A creature's own node names its picture but draws nothing: its sprite child does.
        if (b[2] > 0 && b[3] > 0) out.push_back({what, {b[0], b[1], b[2], b[3]}, node.value("opacity", 255)});
    }
    for (const nlohmann::json& child : node.value("children", nlohmann::json::array())) collect(child, out);
}

bool overlap(const Box& a, const Box& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

// From the first tap to the result panel, frame by frame: no lizard is drawn over the sad hero's
// card, the red "GAME OVER" or the result panel, and the two "GAME OVER" titles (the red one of
// the catch and the panel's own) are never on the screen together.
TEST(ReadableArt, NothingOfTheWorldCoversTheSurvivalRunsMessages) {
    Simulator sim;
    sim.execute("scene survival");
    sim.execute("jump");
    int lizardsSeen = 0, messageFrames = 0, twoTitles = 0, firstTwoTitles = -1, covered = 0;
    std::string firstCovered;
    bool resultSeen = false;
    for (int frame = 0; frame < 1000; ++frame) {
        sim.execute("frames 1");
        std::vector<Drawn> drawn;
        collect(sim.tree(), drawn);
        std::vector<Drawn> messages, lizards;
        bool catchTitle = false, panelTitle = false;
        for (const Drawn& d : drawn) {
            if (d.what == "bg-rua.png" || d.what == "gameover-bg.png" || d.what == "GAME OVER") messages.push_back(d);
            if (d.what.rfind("thanlanbay", 0) == 0) lizards.push_back(d);
            catchTitle |= d.what == "GAME OVER" && d.opacity > 0;
            panelTitle |= d.what == "gameover-text.png";
        }
        resultSeen |= panelTitle;
        if (!messages.empty()) ++messageFrames;
        lizardsSeen += !lizards.empty();
        if (catchTitle && panelTitle && twoTitles++ == 0) firstTwoTitles = frame;
        for (const Drawn& l : lizards)
            for (const Drawn& m : messages)
                if (l.opacity > 0 && overlap(l.box, m.box) && covered++ == 0)
                    firstCovered = "a lizard (opacity " + std::to_string(l.opacity) + ") over " + m.what +
                                   " at frame " + std::to_string(frame);
    }
    EXPECT_EQ(twoTitles, 0) << "two GAME OVER titles, first at frame " << firstTwoTitles;
    EXPECT_EQ(covered, 0) << firstCovered;
    // The run really showed its messages, with lizards about, and reached the result panel.
    EXPECT_GT(messageFrames, 300);
    EXPECT_GT(lizardsSeen, 100);
    EXPECT_TRUE(resultSeen);
}

// The run's sky and hills on screens whose scale does not divide the pictures' rows evenly: no
// row of the sky is a line apart from the rows above and below it (a seam where a picture's
// edge blended with what lies past it).
TEST(ReadableArt, TheSurvivalSkyHasNoSeamAtAnyScreenHeight) {
    const std::string shotFile =
        (fs::temp_directory_path() / ("hopdash-seam-" + std::to_string(::getpid()) + ".png")).string();
    for (auto [w, h] : {std::pair{585, 390}, std::pair{1080, 720}, std::pair{960, 640}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Simulator sim;
        sim.execute("surface " + std::to_string(w) + " " + std::to_string(h));
        sim.execute("scene survival");
        sim.execute("jump");
        sim.execute("wait 6");
        ASSERT_TRUE(sim.shot(shotFile, 1));
        Picture shot(shotFile);
        ASSERT_EQ(shot.height, h);
        auto apart = [](const Colour& a, const Colour& b) {
            return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
        };
        for (int y = 1; y + 1 < shot.height; ++y) {
            int run = 0, longest = 0;
            for (int x = 0; x < shot.width; ++x) {
                const Colour above = shot.at(x, y - 1), here = shot.at(x, y), below = shot.at(x, y + 1);
                const bool line = apart(here, above) > 12 && apart(here, below) > 12 && apart(above, below) < 8;
                run = line ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            EXPECT_LT(longest, 30) << "a seam " << longest << " pixels long at row " << y;
        }
    }
    fs::remove(shotFile);
}
