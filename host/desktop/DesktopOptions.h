// The desktop host's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/sdl/RendererChoice.h"

struct DesktopOptions {
    int level = 0;              // >0: start on this level instead of the home menu
    bool survival = false;      // start on a survival run instead of the home menu
    std::string replayFile;     // play this replay in the window, in real time: a file, a link or
                                // a kept run's id
    bool listRuns = false;      // print the kept runs and quit
    std::string linkOf;         // print the link of this replay (file, id) and quit
    std::string linkBase;       // the page the link opens; empty: the one kept by --remember-base
    std::string rememberBase;   // keep this page address for later links and quit
    std::string printReplay;    // print this replay's text (file, link, id) and quit
    std::vector<int> jumps;     // Space pressed before these game steps (scripted checks)
    std::optional<uint64_t> seed;
    std::string resources;      // asset folder; empty: the build's Resources/
    std::string settings;       // settings file; empty: the per-user preference folder (a replay:
                                // a store in memory only)
    // SDL's software renderer (--software, --renderer software), the accelerated one whatever
    // it is (--renderer gl), or by default the accelerated one unless it is a software GL.
    hd::RendererRequest renderer = hd::RendererRequest::Auto;
    bool blendAll = false;      // no fast path for opaque images (pictures to compare)
    int windowWidth = 960;      // the window's size at start
    int windowHeight = 640;
    int quitAfterFrames = 0;    // >0: stop after this many game steps (checks by hand, scripts)
    std::string shotFile;       // with quitAfterFrames: the last frame drawn is saved here
    int testClockHz = 0;        // >0: frames come at this rate on a test clock, with no waiting
    bool printFrames = false;   // a line for every frame drawn: its steps, blend and the hero's x
    std::optional<bool> reduceMotion;  // --reduce-motion on|off: the player's setting, kept
    std::optional<bool> oneSwitch;     // --one-switch on|off: likewise
    std::string jumpKey, pauseKey;     // --jump-key CODE, --pause-key CODE: likewise
    bool help = false;
};

// Reads argv. On a bad command line returns nothing and puts the reason in `error`.
std::optional<DesktopOptions> parseDesktopOptions(int argc, char** argv, std::string& error);
const char* desktopUsage();
