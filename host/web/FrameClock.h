// The page's frame clock: calls hd_web_frame(ms) once per display frame with that frame's time,
// as requestAnimationFrame would. Each animation frame makes the browser run its whole frame
// machinery (a main frame on every process it crosses: about a sixth of what level play costs
// on a canvas drawn in memory), which a canvas that shows what is drawn on it by itself does
// not need. On such a canvas, once the display's period and phase are learnt from
// animation frames, the clock runs on timers set to the display's grid, with an animation
// frame every five seconds to stay on it. Anywhere else it stays on animation frames.
#pragma once

#include <string>

enum class FramePacing {
    Auto,             // timers where the canvas allows, animation frames elsewhere
    AnimationFrames,  // requestAnimationFrame for every frame
};

// Parses ?pacing= ("auto", "raf"); false for anything else.
bool parseFramePacing(const std::string& text, FramePacing& out);

// Starts the clock; timersAllowed: the canvas shows each frame without an animation frame.
// It stops for good once hd_web_frame returns 0. Module.hdFrameClock tells the page and its
// tests how it runs: {pacing: "timers" | "animation-frames" | "relearning", period (ms), frames,
// late (frames skipped by late timers), resyncs, stopped}.
void startFrameClock(FramePacing pacing, bool timersAllowed);
