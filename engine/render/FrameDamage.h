// Where a frame differs from the one before it, as a few rectangles of surface pixels: what a
// backend that keeps its picture has to paint again. Batches are matched from the front and from
// the back, so one batch put in or taken out in the middle leaves the others matched; within a
// matched batch only the quads that changed count, where they were and where they
// are. Nearby boxes are merged while that adds little area. A stretched upright picture is
// never cut by a rectangle: a blitter clipped through it steps through its source from the cut
// and may pick other pixels than it does drawing it whole, so the rectangle grows to hold it.
#pragma once

#include <array>
#include <cstddef>

#include "engine/render/DrawList.h"

namespace hd {

class FrameDamage {
public:
    // At most this many rectangles are painted: each costs a pass over the batches.
    static constexpr std::size_t kMostRects = 12;
    // Pixels added around each box: filtering and edge rounding reach a little past the corners.
    static constexpr int kPadding = 2;
    // Past this share of the surface a whole frame costs about the same, and is simpler.
    static constexpr float kMostShare = 0.6f;

    // Finds what changed from `before` to `after` (same surface). False when the whole frame
    // should be drawn instead: another surface size or cover, or damage over most of it.
    // `exactCover`: the backend cuts a stretched backdrop exactly (it need not be held whole);
    // `exactAll`: it cuts every stretched picture exactly (none need be held whole).
    bool find(const DrawList& before, const DrawList& after, bool exactCover = false, bool exactAll = false);

    const PixelRect* rects() const { return rects_.data(); }
    std::size_t count() const { return rectCount_; }
    // Whether a batch drawn within these bounds reaches a damaged pixel.
    bool touches(const PixelBox& bounds) const;

private:
    static constexpr std::size_t kMostBoxes = 32;
    void add(const PixelBox& box);
    // Damage of a batch matched with its counterpart in the other frame.
    void compare(const DrawList& a, const DrawBatch& ba, const DrawList& b, const DrawBatch& bb);
    void mergeWhileCheap();
    void mergeCheapestPair();
    // The rectangles from the boxes; false when they cover most of the surface.
    bool makeRects(int width, int height);
    // Grows the rectangles over the stretched pictures of `after` they cut; false when they
    // come to cover most of the surface.
    bool growOverStretched(const DrawList& after, bool exactCover, bool exactAll);
    bool growOver(PixelRect& r, const DrawList& list, const DrawBatch& b, std::size_t firstQuad) const;
    void mergeOverlappingRects();
    bool mostOfTheSurface(int width, int height) const;

    std::array<PixelBox, kMostBoxes> boxes_{};
    std::size_t boxCount_ = 0;
    std::array<PixelRect, kMostRects> rects_{};
    std::size_t rectCount_ = 0;
};

}  // namespace hd
