#include "host/desktop/DesktopOptions.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "common/Numbers.h"

namespace {

// The whole word as a number of T, through the game's one checked reader.
template <class T>
bool parseNumber(const char* text, T& out) {
    std::string problem;
    if constexpr (std::is_same_v<T, uint64_t>) {
        auto v = checked::unsigned64(text, problem);
        if (v) out = *v;
        return v.has_value();
    } else {
        auto v = checked::whole(text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), problem);
        if (v) out = static_cast<T>(*v);
        return v.has_value();
    }
}

}  // namespace

const char* desktopUsage() {
    return "usage: hopdash_desktop [--level N | --survival] [--replay FILE] [--seed N] [--resources DIR]\n"
           "                       [--settings FILE] [--renderer gl|software | --software] [--blend-all]\n"
           "                       [--size WxH] [--frames N [--shot FILE.png]] [--jumps F,F,...]\n"
           "                       [--test-clock HZ] [--print-frames]\n"
           "       hopdash_desktop --runs | --link RUN [--base URL] | --print-replay RUN | --remember-base URL\n"
           "  --level N        start on level N (1 to 50)\n"
           "  --survival       start on a survival run\n"
           "  --replay RUN     play a recorded run in the window, in real time: a replay file, a\n"
           "                   link (or its run=... fragment) or the id of a kept run\n"
           "  --runs           list the runs kept beside the settings file and quit\n"
           "  --link RUN       print a link that plays RUN in the web page and quit; --base URL\n"
           "                   is the page (default: the one --remember-base kept, else\n"
           "                   http://127.0.0.1:8080/)\n"
           "  --remember-base URL  keep URL, where the site is published, beside the settings\n"
           "                   file as the page of later links, and quit\n"
           "  --print-replay RUN  print RUN as a replay file and quit\n"
           "  --seed N         seed of the game's random numbers (default: new at each launch)\n"
           "  --resources DIR  the asset folder\n"
           "  --settings FILE  the settings file (default: the per-user preference folder; a replay\n"
           "                   keeps its progress in memory only)\n"
           "  --renderer gl|software  draw with the accelerated (GL) renderer or SDL's software one;\n"
           "                   by default the accelerated one, unless its GL is a software\n"
           "                   rasterizer (llvmpipe and the like), which costs many times more\n"
           "  --software       the same as --renderer software\n"
           "  --blend-all      draw opaque images blended, as transparent ones are, in their decoded\n"
           "                   format: the slow way, to compare pictures with the fast one\n"
           "  --size WxH       the window's size at start (default 960x640); any shape shows the\n"
           "                   game at 3:2 with black bars\n"
           "  --frames N       quit after N game steps and print the final state line; --shot\n"
           "                   saves the last frame (the whole window) as PNG\n"
           "  --jumps F,F,...  press Space before each of these game steps (scripted checks)\n"
           "  --test-clock HZ  checks of motion: the loop's clock moves 1/HZ s a frame, as on a display\n"
           "                   of HZ Hz, and nothing waits (the run goes as fast as it can)\n"
           "  --print-frames   a line for each frame drawn: steps run, blend between the last two\n"
           "                   steps, where the hero is drawn\n"
           "keys: Space/Up jump, Escape pause (back outside a run), Backspace back, F11 full screen\n";
}

std::optional<DesktopOptions> parseDesktopOptions(int argc, char** argv, std::string& error) {
    DesktopOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--survival") {
            o.survival = true;
        } else if (arg == "--software") {
            o.renderer = hd::RendererRequest::Software;
        } else if (arg == "--renderer") {
            if (!value(v)) return std::nullopt;
            std::string which = v;
            if (which == "gl") {
                o.renderer = hd::RendererRequest::Gl;
            } else if (which == "software") {
                o.renderer = hd::RendererRequest::Software;
            } else {
                error = std::string("--renderer takes gl or software, not \"") + v + "\"";
                return std::nullopt;
            }
        } else if (arg == "--blend-all") {
            o.blendAll = true;
        } else if (arg == "--level") {
            if (!value(v)) return std::nullopt;
            if (!parseNumber(v, o.level) || o.level < 1 || o.level > 50) {
                error = std::string("--level takes a level from 1 to 50, not \"") + v + "\"";
                return std::nullopt;
            }
        } else if (arg == "--seed") {
            uint64_t s = 0;
            if (!value(v)) return std::nullopt;
            if (!parseNumber(v, s)) {
                error = std::string("--seed takes a whole number, not \"") + v + "\"";
                return std::nullopt;
            }
            o.seed = s;
        } else if (arg == "--frames") {
            if (!value(v)) return std::nullopt;
            if (!parseNumber(v, o.quitAfterFrames) || o.quitAfterFrames < 1) {
                error = std::string("--frames takes a positive number, not \"") + v + "\"";
                return std::nullopt;
            }
        } else if (arg == "--print-frames") {
            o.printFrames = true;
        } else if (arg == "--test-clock") {
            if (!value(v)) return std::nullopt;
            if (!parseNumber(v, o.testClockHz) || o.testClockHz < 1 || o.testClockHz > 1000) {
                error = std::string("--test-clock takes a rate from 1 to 1000 Hz, not \"") + v + "\"";
                return std::nullopt;
            }
        } else if (arg == "--size") {
            if (!value(v)) return std::nullopt;
            std::string text = v;
            auto x = text.find('x');
            if (x == std::string::npos || !parseNumber(text.substr(0, x).c_str(), o.windowWidth) ||
                !parseNumber(text.substr(x + 1).c_str(), o.windowHeight) || o.windowWidth < 1 ||
                o.windowHeight < 1) {
                error = std::string("--size takes a width and a height such as 1200x500, not \"") + v + "\"";
                return std::nullopt;
            }
        } else if (arg == "--replay") {
            if (!value(v)) return std::nullopt;
            o.replayFile = v;
        } else if (arg == "--runs") {
            o.listRuns = true;
        } else if (arg == "--link") {
            if (!value(v)) return std::nullopt;
            o.linkOf = v;
        } else if (arg == "--base") {
            if (!value(v)) return std::nullopt;
            o.linkBase = v;
        } else if (arg == "--remember-base") {
            if (!value(v)) return std::nullopt;
            o.rememberBase = v;
        } else if (arg == "--print-replay") {
            if (!value(v)) return std::nullopt;
            o.printReplay = v;
        } else if (arg == "--jumps") {
            if (!value(v)) return std::nullopt;
            std::string text = v;
            for (std::size_t at = 0; at <= text.size();) {
                std::size_t comma = std::min(text.find(',', at), text.size());
                int frame = 0;
                if (!parseNumber(text.substr(at, comma - at).c_str(), frame) || frame < 0 ||
                    (!o.jumps.empty() && frame < o.jumps.back())) {
                    error = std::string("--jumps takes ascending game steps such as 10,70,131, not \"") + v + "\"";
                    return std::nullopt;
                }
                o.jumps.push_back(frame);
                at = comma + 1;
            }
        } else if (arg == "--resources") {
            if (!value(v)) return std::nullopt;
            o.resources = v;
        } else if (arg == "--settings") {
            if (!value(v)) return std::nullopt;
            o.settings = v;
        } else if (arg == "--shot") {
            if (!value(v)) return std::nullopt;
            o.shotFile = v;
        } else {
            error = "unknown option \"" + arg + "\"";
            return std::nullopt;
        }
    }
    if (o.survival && (o.level > 0 || !o.replayFile.empty())) {
        error = "--survival goes with neither --level nor --replay: the run and the level are two starts";
        return std::nullopt;
    }
    if (o.level > 0 && !o.replayFile.empty()) {
        error = "--level and --replay do not go together: the replay names its level";
        return std::nullopt;
    }
    if (int(o.listRuns) + int(!o.linkOf.empty()) + int(!o.printReplay.empty()) + int(!o.rememberBase.empty()) > 1) {
        error = "--runs, --link, --print-replay and --remember-base are different things to do: give one";
        return std::nullopt;
    }
    if (!o.shotFile.empty() && o.quitAfterFrames == 0) {
        error = "--shot needs --frames N: it saves the last frame before quitting";
        return std::nullopt;
    }
    return o;
}
