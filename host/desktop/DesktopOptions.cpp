/*
 * Turns the command line into one DesktopOptions value, or into nothing and a sentence that says
 * why. parseDesktopOptions walks the words once and writes each option into a struct that starts
 * with its defaults; two helpers take apart the values that hold several numbers. An ArgError ends
 * the walk, and only a line read to its end goes on to the checks for options that exclude or need
 * each other. Those checks see the finished struct, so the order in which options were typed does
 * not matter to them.
 */
#include "host/desktop/DesktopOptions.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "common/ArgReader.h"
#include "common/Numbers.h"
#include "stages/StageTable.h"

// A string literal, so the caller has nothing to free. The text is kept in step by hand: the
// parser takes the highest level from kLevelCount while the 50 is typed here, and 960x640 repeats
// the defaults of windowWidth and windowHeight.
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

namespace {

// "1200x500": a width and a height of at least one pixel.
bool readSize(const std::string& text, int& width, int& height) {
    // The reason checked::whole may give is not passed on: the caller words its own message around
    // the whole value.
    std::string problem;
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    // For 1200x500 the x is at 4, so the pieces are "1200" and "500". Only the first x splits: in
    // 1x2x3 the second piece is "2x3", left for checked::whole to judge.
    auto w = checked::whole(text.substr(0, x), 1, 16384, problem);
    auto h = checked::whole(text.substr(x + 1), 1, 16384, problem);
    if (!w || !h) return false;
    // Written only once both halves are good, so a refused size leaves the caller's width and
    // height as they were.
    width = static_cast<int>(*w);
    height = static_cast<int>(*h);
    return true;
}

// "10,70,131": game steps in ascending order.
bool readJumps(const std::string& text, std::vector<int>& jumps) {
    // The <= lets the piece after the last comma be read too, even an empty one after a trailing
    // comma. For 10,70,131 (nine characters) the pieces start at 0, 3 and 6; the last has no comma
    // after it, so comma becomes 9, at becomes 10 and the loop ends.
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t comma = std::min(text.find(',', at), text.size());
        std::string problem;
        auto frame = checked::whole(text.substr(at, comma - at), 0, std::numeric_limits<int>::max(), problem);
        // Compared with the last step already in the list, which may come from an earlier --jumps
        // on the same line. Steps accepted before a bad one stay in jumps; the caller then gives
        // up the whole struct.
        if (!frame || (!jumps.empty() && *frame < jumps.back())) return false;
        jumps.push_back(static_cast<int>(*frame));
        at = comma + 1;
    }
    return true;
}

}  // namespace

std::optional<DesktopOptions> parseDesktopOptions(int argc, char** argv, std::string& error) {
    DesktopOptions o;
    ArgReader args(argc, argv);
    try {
        while (args.next()) {
            const std::string& arg = args.word();
            // Help does not end the walk: a wrong word after it still makes the call fail.
            if (arg == "--help" || arg == "-h") o.help = true;
            else if (arg == "--survival") o.survival = true;
            else if (arg == "--software") o.renderer = hd::RendererRequest::Software;
            else if (arg == "--renderer") {
                // Sets the same field as --software, so whichever is typed last decides.
                std::string which = args.text();
                if (which == "gl") o.renderer = hd::RendererRequest::Gl;
                else if (which == "software") o.renderer = hd::RendererRequest::Software;
                else throw ArgError("--renderer takes gl or software, not " + checked::quoted(which));
            }
            else if (arg == "--blend-all") o.blendAll = true;
            else if (arg == "--level") o.level = static_cast<int>(args.whole(1, kLevelCount));
            else if (arg == "--seed") o.seed = args.unsigned64();
            else if (arg == "--frames") o.quitAfterFrames = static_cast<int>(args.whole(1, std::numeric_limits<int>::max()));
            else if (arg == "--print-frames") o.printFrames = true;
            else if (arg == "--test-clock") o.testClockHz = static_cast<int>(args.whole(1, 1000));
            else if (arg == "--size") {
                if (!readSize(args.text(), o.windowWidth, o.windowHeight))
                    throw ArgError("--size takes a width and a height such as 1200x500, not " + checked::quoted(args.value()));
            }
            else if (arg == "--jumps") {
                if (!readJumps(args.text(), o.jumps))
                    throw ArgError("--jumps takes ascending game steps such as 10,70,131, not " + checked::quoted(args.value()));
            }
            else if (arg == "--replay") o.replayFile = args.text();
            else if (arg == "--runs") o.listRuns = true;
            else if (arg == "--link") o.linkOf = args.text();
            else if (arg == "--base") o.linkBase = args.text();
            else if (arg == "--remember-base") o.rememberBase = args.text();
            else if (arg == "--print-replay") o.printReplay = args.text();
            else if (arg == "--resources") o.resources = args.text();
            else if (arg == "--settings") o.settings = args.text();
            else if (arg == "--shot") o.shotFile = args.text();
            else throw ArgError("unknown option " + checked::quoted(arg));
        }
    } catch (const ArgError& e) {
        error = e.what();
        return std::nullopt;
    }
    // Level 0 and an empty string stand for "not given"; levels are asked for from 1 up, so 0 is
    // free for that.
    if (o.survival && (o.level > 0 || !o.replayFile.empty())) {
        error = "--survival goes with neither --level nor --replay: the run and the level are two starts";
        return std::nullopt;
    }
    if (o.level > 0 && !o.replayFile.empty()) {
        error = "--level and --replay do not go together: the replay names its level";
        return std::nullopt;
    }
    // Each choice counts as 0 or 1: --runs with --link makes 2 and is refused, one alone makes 1
    // and passes. --base is not counted, as it goes with --link.
    if (int(o.listRuns) + int(!o.linkOf.empty()) + int(!o.printReplay.empty()) + int(!o.rememberBase.empty()) > 1) {
        error = "--runs, --link, --print-replay and --remember-base are different things to do: give one";
        return std::nullopt;
    }
    // Frames are asked for from 1 up, so 0 here means that --frames was not given.
    if (!o.shotFile.empty() && o.quitAfterFrames == 0) {
        error = "--shot needs --frames N: it saves the last frame before quitting";
        return std::nullopt;
    }
    return o;
}
