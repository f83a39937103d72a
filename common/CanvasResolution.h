// How many pixels a page's canvas draws: plain arithmetic, so that it can be tested without a
// browser. The art is made for the 960 x 640 design screen, at 1x and 2x ("@2x"). A drawing
// buffer finer than the art shows no more detail, and one at another scale than the art draws
// every picture stretched, which costs a whole repaint where only a part changed. So the buffer
// holds the art's own pixels: 960 x 640 design units at 1 or 2 pixels each (the screen's
// compositor scales it to the screen), unless the screen has fewer pixels than the 1x art, where
// it keeps the screen's. While frames come late the buffer drops to the 1x art's pixels, and it
// comes back once there is room again.
#pragma once

#include <string>

enum class CanvasResolution {
    Art,     // the art's own pixels, lowered while frames are late (the page's default)
    Screen,  // the screen's own pixels, every frame
};

// Parses ?resolution= ("art", "screen"); false for anything else.
bool parseCanvasResolution(const std::string& text, CanvasResolution& out);

struct CanvasBuffer {
    int width = 0, height = 0;
    float density = 1;  // the art to read: 1 or 2 ("@2x")
};

// The drawing buffer for a canvas of cssWidth x cssHeight CSS pixels on a screen of `pixelRatio`
// pixels a CSS pixel. `lowered`: frames are late, the 1x art's pixels at most.
CanvasBuffer chooseCanvasBuffer(double cssWidth, double cssHeight, double pixelRatio, CanvasResolution mode,
                                bool lowered);

// Watches the frames' timing and says when the canvas should draw fewer pixels (frames come late)
// and when it may draw them all again (frames have had room for a while). Fed once a frame with
// the time since the frame before and the time the frame's own work took, in milliseconds.
class FrameBudget {
public:
    static constexpr double kPeriodMs = 1000.0 / 60;
    // A frame later than this is one the player sees stutter.
    static constexpr double kLateMs = 20;
    // Frames looked at together.
    static constexpr int kWindow = 60;
    // Late frames in a window that lower the resolution.
    static constexpr int kLateToLower = 3;
    // Frames on time, at the least, before the resolution is raised again (doubled each time a
    // raise is soon followed by late frames, so a machine at the edge does not flip back and forth).
    static constexpr int kFirstWait = 180;
    static constexpr int kLongestWait = 60 * 60;
    // A gap this long is a stall (a hidden page, a scene being built), not a late frame...
    static constexpr double kStallMs = 250;
    // ... unless it is this many such gaps in a row: then the frames are just that slow.
    static constexpr int kLongGapsForSlow = 3;
    // Frames passed over after a start or a stall: a new screen's first frames read its pictures.
    static constexpr int kSettle = 30;

    // True when lowered() changed with this frame.
    bool frame(double sinceLastMs, double workMs);
    bool lowered() const { return lowered_; }
    // Forgets the frames so far (the page was hidden, the clock held, a new screen): the next
    // window starts afresh, after kSettle frames.
    void restart();

private:
    bool lowered_ = false;
    int settle_ = kSettle;    // frames still to pass over
    int frames_ = 0;          // in this window
    int late_ = 0;            // late frames in this window
    int onTime_ = 0;          // frames in a row on time and with room, while lowered
    int wait_ = kFirstWait;   // frames on time before raising
    int sinceRaise_ = -1;     // frames since the last raise, -1 when none is recent
    int longGaps_ = 0;        // gaps over kStallMs in a row
};
