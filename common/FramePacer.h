// Turns the frames a display shows into the game's fixed 1/60 s steps. The host gives each
// frame's time; the pacer says how many steps are due before it is drawn, and where the frame
// falls between the last two steps so that motion can be drawn in between (on a 90, 120 or
// 144 Hz display a step lasts 1.5, 2 or 2.4 frames). Plain arithmetic: the desktop and web
// hosts share it, and tests drive it with a clock of their own.
#pragma once

class FramePacer {
public:
    // The game's one step, for every host and tool; the director takes it as a float.
    static constexpr double kStep = 1.0 / 60.0;
    static constexpr float kDirectorStep = static_cast<float>(kStep);
    // More steps than this for one frame are dropped, see stepsFor().
    static constexpr int kMaxStepsPerFrame = 4;

    // The frame shown at `seconds`: the number of steps to run before drawing it. The first frame
    // after a restart runs none; a time before the last frame's (a clock stepped back) runs none
    // and counts on from there, as after a stall.
    int stepsFor(double seconds);
    // Where the frame falls between the step before the last (0) and the last one (1): the
    // time owed since the last step, in steps. The frame is drawn at most one step late.
    float stepBlend() const;
    // The time until the next step is due.
    double untilNextStep() const { return kStep - owed_; }
    // How long a host that sleeps between frames waits at `now` before the next frame, begun at
    // `frameStart` and due `period` after it: 0 to period. A clock that went back between the two
    // (a "monotonic" clock stepped back by the system) is taken as a stall, never slept out.
    static double waitBeforeNextFrame(double frameStart, double now, double period);
    // The time since the last frame is not owed (back from the background, a held clock).
    void restart() { started_ = false; owed_ = 0; }
    // The display's frame period when it is known (0: not known). A frame time within a
    // quarter period of the display's grid is put on it: the moment a loop wakes up after a
    // vertical sync wanders by a fraction of a millisecond, which would show as uneven motion.
    void setDisplayPeriod(double seconds) { period_ = seconds; }

private:
    double snapped(double seconds) const;

    bool started_ = false;
    double last_ = 0;   // the last frame's time, as used
    double owed_ = 0;   // time not yet turned into steps, in seconds
    double period_ = 0;
};
