#include "engine/render/FrameDamage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hd {
namespace {

bool sameKey(const DrawBatch& a, const DrawBatch& b) { return a.texture == b.texture && a.blend == b.blend; }

// Area a merge of two boxes adds to the pair; merging is "cheap" while this stays small.
float mergeCost(const PixelBox& a, const PixelBox& b) { return a.united(b).area() - a.area() - b.area(); }

bool cheapToMerge(const PixelBox& a, const PixelBox& b) {
    if (a.overlaps(b)) return true;
    // Up to a third more than the two, or a 48-pixel square's worth for small neighbours.
    return mergeCost(a, b) <= std::max((a.area() + b.area()) / 3, 12.f * 12.f);
}

}  // namespace

bool FrameDamage::find(const DrawList& before, const DrawList& after, bool exactCover, bool exactAll) {
    boxCount_ = rectCount_ = 0;
    if (before.width != after.width || before.height != after.height || before.covered != after.covered) return false;
    const std::size_t n = before.sentCount(), m = after.sentCount();
    std::size_t front = 0;
    while (front < n && front < m && sameKey(before.sent(front), after.sent(front))) ++front;
    std::size_t back = 0;
    while (back < n - front && back < m - front && sameKey(before.sent(n - 1 - back), after.sent(m - 1 - back))) ++back;
    for (std::size_t i = 0; i < front; ++i) compare(before, before.sent(i), after, after.sent(i));
    for (std::size_t i = 0; i < back; ++i) compare(before, before.sent(n - 1 - i), after, after.sent(m - 1 - i));
    // The batches between, on either side, were taken out or put in whole.
    for (std::size_t i = front; i < n - back; ++i) add(before.sent(i).bounds);
    for (std::size_t i = front; i < m - back; ++i) add(after.sent(i).bounds);
    return makeRects(after.width, after.height) && growOverStretched(after, exactCover, exactAll);
}

void FrameDamage::compare(const DrawList& a, const DrawBatch& ba, const DrawList& b, const DrawBatch& bb) {
    const Quad* qa = a.quadsOf(ba);
    const Quad* qb = b.quadsOf(bb);
    if (ba.quadCount == bb.quadCount && std::memcmp(qa, qb, ba.quadCount * sizeof(Quad)) == 0) return;
    // Quads compared by their contents, not their numbers: a particle born or gone in the middle
    // of a batch shifts the numbers of all after it, not their corners.
    auto same = [&](std::size_t ta, std::size_t tb) { return std::memcmp(&qa[ta], &qb[tb], sizeof(Quad)) == 0; };
    const std::size_t n = ba.quadCount, m = bb.quadCount;
    std::size_t front = 0;
    while (front < n && front < m && same(front, front)) ++front;
    std::size_t back = 0;
    while (back < n - front && back < m - front && same(n - 1 - back, m - 1 - back)) ++back;
    // Between: changed in place when both sides have as many, else taken out and put in. A quad
    // where it was and where it is overlap: they go to the region as one box, which costs it a
    // fraction of the merging.
    const bool inPlace = n == m;
    PixelBox pending = PixelBox::none();
    auto collect = [&](const PixelBox& box) {
        if (!pending.empty() && !pending.overlaps(box)) {
            add(pending);
            pending = box;
        } else {
            pending = pending.united(box);
        }
    };
    for (std::size_t t = front; t < std::max(n, m) - back; ++t) {
        if (inPlace && same(t, t)) continue;
        if (t < n - back) collect(quadBox(qa[t]));
        if (t < m - back) collect(quadBox(qb[t]));
    }
    add(pending);
}

void FrameDamage::add(const PixelBox& box) {
    if (box.empty()) return;
    for (std::size_t i = 0; i < boxCount_; ++i)
        if (cheapToMerge(boxes_[i], box)) {
            boxes_[i] = boxes_[i].united(box);
            return;
        }
    if (boxCount_ == kMostBoxes) mergeCheapestPair();
    boxes_[boxCount_++] = box;
}

void FrameDamage::mergeCheapestPair() {
    std::size_t bi = 0, bj = 1;
    float best = -1;
    for (std::size_t i = 0; i < boxCount_; ++i)
        for (std::size_t j = i + 1; j < boxCount_; ++j) {
            float cost = mergeCost(boxes_[i], boxes_[j]);
            if (best < 0 || cost < best) best = cost, bi = i, bj = j;
        }
    boxes_[bi] = boxes_[bi].united(boxes_[bj]);
    boxes_[bj] = boxes_[--boxCount_];
}

void FrameDamage::mergeWhileCheap() {
    // A merge grows a box, which may now be cheap to merge with one checked before.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < boxCount_ && !merged; ++i)
            for (std::size_t j = i + 1; j < boxCount_ && !merged; ++j)
                if (cheapToMerge(boxes_[i], boxes_[j])) {
                    boxes_[i] = boxes_[i].united(boxes_[j]);
                    boxes_[j] = boxes_[--boxCount_];
                    merged = true;
                }
    }
}

bool FrameDamage::makeRects(int width, int height) {
    mergeWhileCheap();
    while (boxCount_ > kMostRects) mergeCheapestPair();
    for (std::size_t i = 0; i < boxCount_; ++i) {
        const PixelBox& b = boxes_[i];
        // Far off the surface is as good as just off it, and fits an int.
        auto low = [](float v) { return static_cast<int>(std::floor(std::clamp(v, -1e6f, 1e6f))) - kPadding; };
        auto high = [](float v) { return static_cast<int>(std::ceil(std::clamp(v, -1e6f, 1e6f))) + kPadding; };
        int x0 = std::max(0, low(b.x0)), y0 = std::max(0, low(b.y0));
        int x1 = std::min(width, high(b.x1)), y1 = std::min(height, high(b.y1));
        if (x1 <= x0 || y1 <= y0) continue;  // off the surface
        rects_[rectCount_++] = {x0, y0, x1 - x0, y1 - y0};
    }
    return !mostOfTheSurface(width, height);
}

bool FrameDamage::mostOfTheSurface(int width, int height) const {
    double area = 0;
    for (std::size_t i = 0; i < rectCount_; ++i) area += static_cast<double>(rects_[i].width) * rects_[i].height;
    return area > kMostShare * static_cast<double>(width) * height;
}

namespace {

bool rectsOverlap(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// The pixel box of a quad when it is an upright picture drawn at another size than its pixels
// (as a blitter would round it); empty otherwise.
PixelBox stretchedQuad(const Quad& q, ImageSize texture) {
    if (texture.width <= 0) return PixelBox::none();
    PixelBox box = quadBox(q);
    for (const Quad::Corner& p : q.corners)
        if ((p.x != box.x0 && p.x != box.x1) || (p.y != box.y0 && p.y != box.y1)) return PixelBox::none();
    const long srcW = std::lround(std::fabs(q.u1 - q.u0) * texture.width);
    const long srcH = std::lround(std::fabs(q.v1 - q.v0) * texture.height);
    const long dstW = std::lround(box.x1) - std::lround(box.x0), dstH = std::lround(box.y1) - std::lround(box.y0);
    if (srcW == dstW && srcH == dstH) return PixelBox::none();
    return box;
}

}  // namespace

bool FrameDamage::growOver(PixelRect& r, const DrawList& list, const DrawBatch& b, std::size_t firstQuad) const {
    const Quad* quads = list.quadsOf(b);
    bool grew = false;
    for (std::size_t i = firstQuad; i < b.quadCount; ++i) {
        PixelBox q = stretchedQuad(quads[i], b.texturePixels);
        if (q.empty()) continue;
        // Whole pixels the blitter may touch, a pixel over for its rounding.
        PixelRect piece{static_cast<int>(std::floor(q.x0)) - 1, static_cast<int>(std::floor(q.y0)) - 1, 0, 0};
        piece.width = static_cast<int>(std::ceil(q.x1)) + 1 - piece.x;
        piece.height = static_cast<int>(std::ceil(q.y1)) + 1 - piece.y;
        if (!rectsOverlap(r, piece)) continue;
        PixelRect grown = unite(r, piece);
        if (grown.x == r.x && grown.y == r.y && grown.width == r.width && grown.height == r.height) continue;
        r = grown;
        grew = true;
    }
    return grew;
}

bool FrameDamage::growOverStretched(const DrawList& after, bool exactCover, bool exactAll) {
    // An opaque full-screen picture drawn stretched (a surface of another size than the art)
    // grows any rectangle to the whole surface, so such frames are drawn whole, unless the
    // backend cuts it exactly.
    const bool skipCover = after.covered && exactCover;  // it opens the first batch
    for (int pass = 0; pass < 8 && !exactAll; ++pass) {
        bool grew = false;
        for (std::size_t ri = 0; ri < rectCount_; ++ri)
            for (std::size_t i = 0; i < after.sentCount(); ++i) {
                const DrawBatch& b = after.sent(i);
                const PixelRect& r = rects_[ri];
                if (b.bounds.x1 < r.x || b.bounds.x0 > r.x + r.width || b.bounds.y1 < r.y || b.bounds.y0 > r.y + r.height)
                    continue;
                grew |= growOver(rects_[ri], after, b, i == 0 && skipCover ? 1 : 0);
            }
        if (!grew) break;
        mergeOverlappingRects();
    }
    // Kept within the surface, as the backends expect.
    for (std::size_t i = 0; i < rectCount_; ++i) {
        PixelRect& r = rects_[i];
        int x1 = std::min(after.width, r.x + r.width), y1 = std::min(after.height, r.y + r.height);
        r.x = std::max(0, r.x), r.y = std::max(0, r.y);
        r.width = x1 - r.x, r.height = y1 - r.y;
    }
    return !mostOfTheSurface(after.width, after.height);
}

void FrameDamage::mergeOverlappingRects() {
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rectCount_ && !merged; ++i)
            for (std::size_t j = i + 1; j < rectCount_ && !merged; ++j)
                if (rectsOverlap(rects_[i], rects_[j])) {
                    rects_[i] = unite(rects_[i], rects_[j]);
                    rects_[j] = rects_[--rectCount_];
                    merged = true;
                }
    }
}

bool FrameDamage::touches(const PixelBox& b) const {
    for (std::size_t i = 0; i < rectCount_; ++i)
        if (reaches(b, rects_[i])) return true;
    return false;
}

}  // namespace hd
