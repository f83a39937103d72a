// A partial frame for a backend that clips well to one rectangle only: SDL clips to one, and a
// 2D canvas clipped by several rectangles at once draws everything far more slowly than under
// one. A frame with several rectangles of damage keeps its draws and plays them once per
// rectangle, each under its own clip; with one rectangle the draws go straight through.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/render/Backend.h"
#include "engine/render/DrawList.h"

namespace hd {

class DamageReplay {
public:
    virtual ~DamageReplay() = default;

    // Starts a partial frame: with one rectangle, clips to it; with several, keeps what is drawn.
    // Unless `covered` (an opaque picture is drawn over all of it first) each rectangle is
    // cleared when it is clipped to.
    void begin(const PixelRect* rects, std::size_t count, bool covered);
    // Whether draws are to be kept (given to keep) rather than made now: with no rectangle
    // they are kept and never played.
    bool keeping() const { return active_ && !replaying_ && rects_.size() != 1; }
    void keep(TextureHandle texture, const Quad* quads, std::size_t count, BlendMode blend);
    // Ends the partial frame: plays what was kept through `draw` once per rectangle, then takes
    // the clip off. Draw is called as draw(texture, quads, count, blend, first), first true for
    // the first draw played in each rectangle.
    template <class Draw>
    void end(Draw&& draw);
    bool active() const { return active_; }
    // Whether the partial frame under way opens with an opaque full-screen picture.
    bool covered() const { return covered_; }
    // The rectangles of the frame under way or last ended (empty after a whole frame).
    const std::vector<PixelRect>& rects() const { return rects_; }
    // A whole frame starts: nothing is clipped.
    void reset() {
        active_ = false;
        rects_.clear();
    }

protected:
    // Clips the backend's drawing to r, clearing it to black unless `covered`.
    virtual void clipTo(const PixelRect& r, bool covered) = 0;
    virtual void unclip() = 0;

private:
    struct Call {
        TextureHandle texture;
        BlendMode blend;
        std::size_t firstQuad, quadCount;
        PixelBox bounds;  // of its quads
    };
    bool active_ = false, covered_ = false, replaying_ = false;
    std::vector<PixelRect> rects_;
    std::vector<Call> calls_;
    std::vector<Quad> quads_;
    std::vector<PixelBox> boxes_;  // of each kept quad, found once when it is kept
    std::vector<Quad> inRect_;
};

template <class Draw>
void DamageReplay::end(Draw&& draw) {
    if (!active_) return;
    replaying_ = true;
    if (rects_.size() > 1)
        for (const PixelRect& r : rects_) {
            if (&r != &rects_.front()) unclip();
            clipTo(r, covered_);
            // Each rectangle is sent only the quads that reach it.
            bool first = true;
            for (const Call& c : calls_) {
                if (!reaches(c.bounds, r)) continue;
                inRect_.clear();
                for (std::size_t q = c.firstQuad; q < c.firstQuad + c.quadCount; ++q)
                    if (reaches(boxes_[q], r)) inRect_.push_back(quads_[q]);
                if (inRect_.empty()) continue;
                draw(c.texture, inRect_.data(), inRect_.size(), c.blend, first);
                first = false;
            }
        }
    replaying_ = false;
    if (!rects_.empty()) unclip();
    calls_.clear();
    quads_.clear();
    boxes_.clear();
    active_ = false;
}

}  // namespace hd
