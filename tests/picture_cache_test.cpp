// The headless backend's cache of decoded pictures: a picture is reused only while its file holds
// exactly the same bytes, so a file changed, damaged or removed between two games is read anew,
// even when its size and modification time stay the same.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backend/sdl/ImageDecode.h"
#include "engine/backend/sdl/PngFile.h"
#include "engine/base/Log.h"
#include "tools/sim/Simulator.h"

namespace fs = std::filesystem;

namespace {

class Folder {
public:
    Folder() {
        std::string tmpl = (fs::temp_directory_path() / "hd-picture-cache-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) dir_ = tmpl;
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

// A 4 by 4 PNG of one colour.
std::string solidPng(uint8_t r, uint8_t g, uint8_t b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
    std::vector<uint8_t> png;
    EXPECT_TRUE(hd::encodePng(s, png));
    SDL_FreeSurface(s);
    return std::string(png.begin(), png.end());
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Writes bytes over the file and gives it back the modification time it had.
void overwriteKeepingTime(const std::string& path, const std::string& bytes) {
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The first pixel as 0xRRGGBB, or -1 when the picture does not load.
long firstPixel(const std::string& path) {
    std::string problem;
    bool opaque = false;
    SDL_Surface* s = hd::decodePngFileForDrawingCached(path, problem, opaque);
    if (!s) return -1;
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(*static_cast<const Uint32*>(s->pixels), s->format, &r, &g, &b);
    SDL_FreeSurface(s);
    return (long{r} << 16) | (long{g} << 8) | b;
}

}  // namespace

TEST(PictureCache, AFileChangedBetweenLoadsIsReadAgainEvenWithTheSameSizeAndTime) {
    // Colours of three distinct channels, the same ones in another order: the compressed
    // pixels take the same room, so the files are of the same size.
    const std::string first = solidPng(10, 20, 30), second = solidPng(30, 20, 10);
    ASSERT_EQ(first.size(), second.size());  // so only the bytes tell them apart
    std::string cut = first.substr(0, 40);

    Folder folder;
    const std::string path = folder.dir() + "/a.png";
    std::ofstream(path, std::ios::binary) << first;
    ASSERT_EQ(firstPixel(path), 0x0A141E);
    const std::size_t hits = hd::pictureCacheFigures().hits;
    EXPECT_EQ(firstPixel(path), 0x0A141E);
    EXPECT_EQ(hd::pictureCacheFigures().hits, hits + 1) << "the same bytes again are not decoded again";

    struct Step {
        const char* what;
        std::string bytes;  // empty: the file is removed
        long pixel;
    };
    const std::vector<Step> steps = {
        {"another picture of the same size and time", second, 0x1E140A},
        {"the first picture back", first, 0x0A141E},
        {"a cut file", cut, -1},
        {"the whole file again after the cut", first, 0x0A141E},
        {"the file removed", "", -1},
        {"the file written anew", second, 0x1E140A},
    };
    hd::setLogQuiet(true);
    for (const Step& step : steps) {
        if (step.bytes.empty())
            fs::remove(path);
        else if (fs::exists(path))
            overwriteKeepingTime(path, step.bytes);
        else
            std::ofstream(path, std::ios::binary) << step.bytes;
        EXPECT_EQ(firstPixel(path), step.pixel) << step.what;
    }
    hd::setLogQuiet(false);
}

// Games made one after another in one process, as the fuzzer and the tests make them: a picture
// damaged between two games is named by the second, and mended, it is no longer missing.
TEST(PictureCache, GamesInOneProcessSeeAPictureDamagedAndMendedBetweenThem) {
    Folder folder;
    fs::copy(HOPDASH_RESOURCES, folder.dir(), fs::copy_options::recursive);
    const std::string title = folder.dir() + "/home-text.png";
    const std::string whole = readBytes(title);
    ASSERT_GT(whole.size(), 100u);
    std::string garbled = whole;
    garbled.replace(garbled.size() / 2, 8, "\xde\xad\xbe\xef\xde\xad\xbe\xef");

    struct Game {
        const char* what;
        std::string bytes;
        nlohmann::json missing;
    };
    const std::vector<Game> games = {
        {"whole", whole, nlohmann::json::array()},
        {"garbled in place (same size)", garbled, nlohmann::json::array({"home-text.png"})},
        {"mended", whole, nlohmann::json::array()},
        {"cut", whole.substr(0, 43), nlohmann::json::array({"home-text.png"})},
    };
    hd::setLogQuiet(true);
    SimOptions o;
    o.resources = folder.dir();
    const std::string shot = folder.dir() + "/shot.png";
    for (const Game& g : games) {
        overwriteKeepingTime(title, g.bytes);
        Simulator sim(o);
        EXPECT_EQ(sim.execute("shot " + shot), "ok " + shot) << g.what;
        EXPECT_EQ(sim.execute("shot " + shot), "ok " + shot) << g.what;
        EXPECT_EQ(sim.state()["missingAssets"], g.missing) << g.what;
    }
    hd::setLogQuiet(false);
}
