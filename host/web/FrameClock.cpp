#include "host/web/FrameClock.h"

#include <emscripten.h>

namespace {

// The clock on the page side. Animation-frame times lie on the display's grid; the clock learns
// the grid from LEARN of them in a row, then sets each timer a quarter period after the next
// grid time (room for a timer early or late) and gives the frame that grid time, so motion is
// drawn as evenly as on animation frames. One animation frame every RESYNC frames puts the grid
// back where the display has it (timers and the display's clock drift apart slowly); one off by
// more than a third of a period (another display, another rate) sends the clock back to
// learning. A hidden page has no animation frames and its timers are slowed: the clock waits on
// an animation frame until it shows again.
EM_JS(void, hd_frame_clock_start, (int timersAllowed), {
    var LEARN = 30, RESYNC = 300;
    var C = { pacing: 'animation-frames', period: 0, frames: 0, late: 0, resyncs: 0, stopped: false };
    Module.hdFrameClock = C;
    var phase = 0, next = 0, seen = [];
    /* The next timer, a quarter period after the next grid time. */
    var schedule = function() { setTimeout(timer, Math.max(0, next + C.period / 4 - performance.now())); };
    var run = function(ms) {
        ++C.frames;
        if (!Module._hd_web_frame(ms)) C.stopped = true;
    };
    var learnt = function() {
        /* The whole number of periods between the first and last times, by the middle gap. */
        var gaps = [];
        for (var i = 1; i < seen.length; ++i) gaps.push(seen[i] - seen[i - 1]);
        gaps.sort(function(a, b) { return a - b; });
        var middle = gaps[gaps.length >> 1];
        if (!(middle > 2 && middle < 100)) return false;
        for (i = 0; i < gaps.length; ++i) {
            var k = Math.round(gaps[i] / middle);
            if (k < 1 || Math.abs(gaps[i] - k * middle) > middle / 8) return false;  /* not one grid */
        }
        var span = seen[seen.length - 1] - seen[0];
        C.period = span / Math.round(span / middle);
        phase = seen[seen.length - 1];
        next = phase + C.period;
        return true;
    };
    var timer = function() {
        if (C.stopped) return;
        if (document.hidden || C.pacing !== 'timers') { learn(); return; }
        var now = performance.now();
        /* Late by a whole period or more (a busy page): the frame due now, not those missed. */
        if (now - next >= C.period) {
            var missed = Math.floor((now - next) / C.period);
            next += missed * C.period;
            C.late += missed;
        }
        var at = next;
        next += C.period;
        run(at);
        if (C.stopped) return;
        if (C.frames % RESYNC === 0) requestAnimationFrame(resync);
        schedule();
    };
    var resync = function(ms) {
        if (C.stopped || C.pacing !== 'timers') return;
        var k = Math.round((ms - phase) / C.period);
        var off = ms - (phase + k * C.period);
        /* The grid moved: the next timer goes back to learning. */
        if (k <= 0 || Math.abs(off) > C.period / 3) { C.pacing = 'relearning'; return; }
        C.period += off / k;
        phase = ms;
        next = phase + Math.round((next - phase) / C.period) * C.period;
        ++C.resyncs;
    };
    var learn = function() {
        C.pacing = 'animation-frames';
        seen = [];
        requestAnimationFrame(function frame(ms) {
            run(ms);
            if (C.stopped) return;
            if (timersAllowed && !document.hidden) {
                seen.push(ms);
                if (seen.length > LEARN) seen.shift();
                if (seen.length === LEARN && learnt()) {
                    C.pacing = 'timers';
                    schedule();
                    return;
                }
            } else {
                seen = [];
            }
            requestAnimationFrame(frame);
        });
    };
    learn();
});

}  // namespace

bool parseFramePacing(const std::string& text, FramePacing& out) {
    if (text == "auto") out = FramePacing::Auto;
    else if (text == "raf") out = FramePacing::AnimationFrames;
    else return false;
    return true;
}

void startFrameClock(FramePacing pacing, bool timersAllowed) {
    hd_frame_clock_start(pacing == FramePacing::Auto && timersAllowed ? 1 : 0);
}
