#include "engine/backend/sdl/TurnedQuads.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hd {
namespace {

// Quads no longer than this (in pixels) keep SDL's own drawing: sparks and tiny particles.
constexpr float kSmallestSide = 4;
// SDL's software triangles overflow on large ones (see SdlGeometry.h): a triangle on the sample
// grid is halved until no side is longer than this many samples.
constexpr long kLongestSide = 256;

float side(const SDL_Vertex& a, const SDL_Vertex& b) {
    return std::hypot(a.position.x - b.position.x, a.position.y - b.position.y);
}

long long side2(const SDL_Vertex& a, const SDL_Vertex& b) {
    const long long dx = std::llround(a.position.x - b.position.x), dy = std::llround(a.position.y - b.position.y);
    return dx * dx + dy * dy;
}

// Halfway between two corners on the sample grid: rounded down, so that a run moved by whole
// pixels (a clip cutting it elsewhere) rounds its midpoints the same way.
SDL_Vertex gridMid(const SDL_Vertex& a, const SDL_Vertex& b) {
    auto avg = [](Uint8 x, Uint8 y) { return static_cast<Uint8>((x + y + 1) / 2); };
    return {{std::floor((a.position.x + b.position.x) / 2), std::floor((a.position.y + b.position.y) / 2)},
            {avg(a.color.r, b.color.r), avg(a.color.g, b.color.g), avg(a.color.b, b.color.b), avg(a.color.a, b.color.a)},
            {(a.tex_coord.x + b.tex_coord.x) / 2, (a.tex_coord.y + b.tex_coord.y) / 2}};
}

uint64_t hashRun(const std::vector<SDL_Vertex>& run, const SDL_Texture* texture, SDL_BlendMode mode) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    mix(&texture, sizeof texture);
    mix(&mode, sizeof mode);
    mix(run.data(), run.size() * sizeof(SDL_Vertex));
    return h;
}

bool sameRun(const std::vector<SDL_Vertex>& a, const std::vector<SDL_Vertex>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(SDL_Vertex)) == 0;
}

bool intersect(SDL_Rect& r, const SDL_Rect& with) {
    const int x0 = std::max(r.x, with.x), y0 = std::max(r.y, with.y);
    const int x1 = std::min(r.x + r.w, with.x + with.w), y1 = std::min(r.y + r.h, with.y + with.h);
    r = {x0, y0, x1 - x0, y1 - y0};
    return r.w > 0 && r.h > 0;
}

}  // namespace

bool TurnedQuads::turned(const SDL_Vertex* const q[4]) {
    float x0 = q[0]->position.x, x1 = x0, y0 = q[0]->position.y, y1 = y0;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, q[i]->position.x), x1 = std::max(x1, q[i]->position.x);
        y0 = std::min(y0, q[i]->position.y), y1 = std::max(y1, q[i]->position.y);
    }
    if (!std::isfinite(x1 - x0) || !std::isfinite(y1 - y0)) return false;
    for (int i = 0; i < 4; ++i) {
        const float x = q[i]->position.x, y = q[i]->position.y;
        if ((x != x0 && x != x1) || (y != y0 && y != y1)) return true;
    }
    return false;
}

bool TurnedQuads::tiny(const SDL_Vertex* const q[4]) {
    return std::max(side(*q[0], *q[1]), side(*q[1], *q[2])) < kSmallestSide;
}

bool TurnedQuads::touches(const float runBox[4], const SDL_Vertex* const q[4]) {
    float x0 = q[0]->position.x, x1 = x0, y0 = q[0]->position.y, y1 = y0;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, q[i]->position.x), x1 = std::max(x1, q[i]->position.x);
        y0 = std::min(y0, q[i]->position.y), y1 = std::max(y1, q[i]->position.y);
    }
    return x0 <= runBox[2] + 1 && runBox[0] - 1 <= x1 && y0 <= runBox[3] + 1 && runBox[1] - 1 <= y1;
}

bool TurnedQuads::draw(SDL_Texture* texture, const SDL_Vertex* corners, int quadCount) {
    SDL_BlendMode mode = SDL_BLENDMODE_INVALID;
    if (broken_ || !texture || SDL_GetTextureBlendMode(texture, &mode) != 0 ||
        (mode != SDL_BLENDMODE_BLEND && mode != SDL_BLENDMODE_NONE))
        return false;
    if (!target_) {
        target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kPiece * kScale,
                                    kPiece * kScale);
        if (!target_) {
            broken_ = true;
            return false;
        }
        SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
    }
    run_.clear();
    // Each quad as its two triangles (a, b, c) and (a, c, d).
    for (int i = 0; i < quadCount; ++i)
        for (int k : {0, 1, 2, 0, 2, 3}) run_.push_back(corners[4 * i + k]);
    if (run_.empty()) return true;
    float x0 = run_[0].position.x, x1 = x0, y0 = run_[0].position.y, y1 = y0;
    for (const SDL_Vertex& v : run_) {
        x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
    }
    // The whole pixels the run touches, within the viewport and the clip (the damage of a partial
    // frame): nothing outside them is drawn.
    SDL_Rect view{};
    SDL_RenderGetViewport(renderer_, &view);
    SDL_Rect clip{};
    const bool clipped = SDL_RenderIsClipEnabled(renderer_);
    if (clipped) SDL_RenderGetClipRect(renderer_, &clip);
    const float left = std::max(std::floor(x0), 0.f), top = std::max(std::floor(y0), 0.f);
    const float right = std::min(std::ceil(x1), float(view.w)), bottom = std::min(std::ceil(y1), float(view.h));
    if (!(right > left && bottom > top)) return true;
    SDL_Rect box{int(left), int(top), int(right - left), int(bottom - top)};
    if (clipped && !intersect(box, clip)) return true;

    const uint64_t hash = hashRun(run_, texture, mode);
    for (int py = box.y; py < box.y + box.h; py += kPiece)
        for (int px = box.x; px < box.x + box.w; px += kPiece) {
            const SDL_Rect area{px, py, std::min(kPiece, box.x + box.w - px), std::min(kPiece, box.y + box.h - py)};
            bool found = false;
            Slot& slot = slotFor(texture, mode, area, hash, found);
            if (!found && !render(slot, texture, mode, area, hash, view, clipped ? &clip : nullptr)) {
                broken_ = true;  // SDL cannot: from now on the run is drawn its way
                return false;
            }
            slot.lastFrame = frame_;
            for (const SDL_Rect& span : slot.spans) {
                const SDL_Rect dst{area.x + span.x, area.y + span.y, span.w, span.h};
                SDL_RenderCopy(renderer_, slot.result, &span, &dst);
            }
        }
    return true;
}

TurnedQuads::Slot& TurnedQuads::slotFor(SDL_Texture* texture, SDL_BlendMode mode, const SDL_Rect& area, uint64_t hash,
                                        bool& found) {
    Slot* oldest = &slots_[0];
    for (Slot& s : slots_) {
        if (s.texture == texture && s.hash == hash && s.mode == mode && s.area.x == area.x && s.area.y == area.y &&
            s.area.w == area.w && s.area.h == area.h && sameRun(s.run, run_)) {
            found = true;
            return s;
        }
        if (s.lastFrame < oldest->lastFrame) oldest = &s;
    }
    found = false;
    return *oldest;
}

bool TurnedQuads::render(Slot& slot, SDL_Texture* texture, SDL_BlendMode mode, const SDL_Rect& area, uint64_t hash,
                         const SDL_Rect& view, const SDL_Rect* clip) {
    slot.texture = nullptr;  // until it holds this piece
    if (!slot.result) {
        slot.result = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kPiece, kPiece);
        if (!slot.result) return false;
        SDL_SetTextureBlendMode(slot.result, SDL_BLENDMODE_BLEND);
    }
    // The run on the sample grid of this piece: corners rounded to whole samples first, then
    // moved by whole samples, so that every piece (and every clip) puts them on the same grid.
    scaled_.clear();
    for (std::size_t i = 0; i + 2 < run_.size(); i += 3) {
        SDL_Vertex t[3] = {run_[i], run_[i + 1], run_[i + 2]};
        // (Corners millions of pixels away are held there, so that they stay floats.)
        auto onGrid = [](float p, int origin) {
            return float(std::clamp(std::floor(double(p) * kScale + 0.5) - double(origin) * kScale, -1e7, 1e7));
        };
        for (SDL_Vertex& v : t) {
            v.position.x = onGrid(v.position.x, area.x);
            v.position.y = onGrid(v.position.y, area.y);
        }
        splitInto(t[0], t[1], t[2], 0);
    }
    findSpans(area, slot.spans);
    const int w = area.w * kScale, h = area.h * kScale;
    const SDL_Rect samplesRect{0, 0, w, h};
    auto inSamples = [](const SDL_Rect& span) {
        return SDL_Rect{span.x * kScale, span.y * kScale, span.w * kScale, span.h * kScale};
    };
    if (SDL_SetRenderTarget(renderer_, target_) != 0) return false;
    SDL_RenderSetClipRect(renderer_, &samplesRect);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    for (const SDL_Rect& span : slot.spans) {
        const SDL_Rect r = inSamples(span);
        SDL_RenderFillRect(renderer_, &r);
    }
    // One picture on its own, or opaque ones, are copied as they are (SDL's quicker way), their
    // samples in straight alpha. Several translucent ones may overlap: blended onto transparent
    // black, their samples come out premultiplied by alpha, composed as on the picture.
    const bool copied = mode == SDL_BLENDMODE_NONE || run_.size() <= 6;
    SDL_SetTextureBlendMode(texture, copied ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (!scaled_.empty())
        SDL_RenderGeometry(renderer_, texture, scaled_.data(), int(scaled_.size()), nullptr, 0);
    samples_.resize(std::size_t(w) * h);
    bool read = true;
    for (const SDL_Rect& span : slot.spans) {
        const SDL_Rect r = inSamples(span);
        read = read && SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888,
                                            samples_.data() + std::size_t(r.y) * w + r.x, w * int(sizeof(uint32_t))) == 0;
    }
    SDL_SetTextureBlendMode(texture, mode);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetViewport(renderer_, &view);
    SDL_RenderSetClipRect(renderer_, clip);
    if (!read) return false;

    // Each pixel the mean of its samples, back to straight alpha for the blit's blending.
    constexpr int kCount = kScale * kScale;
    averaged_.resize(std::size_t(area.w) * area.h);
    for (const SDL_Rect& span : slot.spans)
        for (int y = span.y; y < span.y + span.h; ++y)
            for (int x = span.x; x < span.x + span.w; ++x) {
                // Sums of colour premultiplied by alpha (out of 255 * 255), and of alpha.
                uint32_t a = 0, r = 0, g = 0, b = 0;
                const uint32_t* row = samples_.data() + std::size_t(y) * kScale * w + std::size_t(x) * kScale;
                for (int sy = 0; sy < kScale; ++sy, row += w)
                    for (int sx = 0; sx < kScale; ++sx) {
                        const uint32_t p = row[sx], pa = p >> 24, k = copied ? pa : 255;
                        a += pa, r += ((p >> 16) & 255) * k, g += ((p >> 8) & 255) * k, b += (p & 255) * k;
                    }
                uint32_t out = 0;
                if (a > 0) {
                    auto straight = [a](uint32_t c) { return std::min<uint32_t>(255, (c + a / 2) / a); };
                    out = ((a + kCount / 2) / kCount) << 24 | straight(r) << 16 | straight(g) << 8 | straight(b);
                }
                averaged_[std::size_t(y) * area.w + x] = out;
            }
    for (const SDL_Rect& span : slot.spans)
        if (SDL_UpdateTexture(slot.result, &span, averaged_.data() + std::size_t(span.y) * area.w + span.x,
                              area.w * int(sizeof(uint32_t))) != 0)
            return false;
    slot.texture = texture;
    slot.mode = mode;
    slot.area = area;
    slot.hash = hash;
    slot.run = run_;
    return true;
}

void TurnedQuads::findSpans(const SDL_Rect& area, std::vector<SDL_Rect>& spans) const {
    spans.clear();
    // A square is reached unless some side of a triangle (on the sample grid) has all of the
    // square's corners strictly outside it, or the triangle's box misses it.
    auto reaches = [&](const SDL_Vertex* t, float x0, float y0, float x1, float y1) {
        float bx0 = t[0].position.x, bx1 = bx0, by0 = t[0].position.y, by1 = by0;
        for (int i = 1; i < 3; ++i) {
            bx0 = std::min(bx0, t[i].position.x), bx1 = std::max(bx1, t[i].position.x);
            by0 = std::min(by0, t[i].position.y), by1 = std::max(by1, t[i].position.y);
        }
        if (bx1 < x0 || bx0 > x1 || by1 < y0 || by0 > y1) return false;
        const float turn = (t[1].position.x - t[0].position.x) * (t[2].position.y - t[0].position.y) -
                           (t[1].position.y - t[0].position.y) * (t[2].position.x - t[0].position.x);
        if (turn == 0) return false;  // no area
        for (int i = 0; i < 3; ++i) {
            const SDL_FPoint a = t[i].position, b = t[(i + 1) % 3].position;
            bool allOutside = true;
            for (const SDL_FPoint c : {SDL_FPoint{x0, y0}, SDL_FPoint{x1, y0}, SDL_FPoint{x0, y1}, SDL_FPoint{x1, y1}}) {
                const float side = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
                if (turn > 0 ? side >= 0 : side <= 0) allOutside = false;
            }
            if (allOutside) return false;
        }
        return true;
    };
    for (int sy = 0; sy < area.h; sy += kSquare) {
        const int sh = std::min(kSquare, area.h - sy);
        int spanFrom = -1;
        for (int sx = 0; sx < area.w + kSquare; sx += kSquare) {  // one past the last, to end a span
            bool reached = false;
            if (sx < area.w) {
                // The square in samples, a sample wider all round for the rounding of corners.
                const float x0 = float(sx * kScale - 1), y0 = float(sy * kScale - 1);
                const float x1 = float((sx + std::min(kSquare, area.w - sx)) * kScale + 1), y1 = float((sy + sh) * kScale + 1);
                for (std::size_t i = 0; i + 2 < scaled_.size() && !reached; i += 3)
                    reached = reaches(&scaled_[i], x0, y0, x1, y1);
            }
            if (reached && spanFrom < 0) spanFrom = sx;
            if (!reached && spanFrom >= 0) {
                spans.push_back({spanFrom, sy, std::min(sx, area.w) - spanFrom, sh});
                spanFrom = -1;
            }
        }
    }
}

void TurnedQuads::splitInto(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int depth) {
    const long long ab = side2(a, b), bc = side2(b, c), ca = side2(c, a);
    const long long longest = std::max({ab, bc, ca});
    if (depth >= 12 || longest <= kLongestSide * kLongestSide) {
        scaled_.push_back(a);
        scaled_.push_back(b);
        scaled_.push_back(c);
        return;
    }
    if (longest == ab) {
        const SDL_Vertex m = gridMid(a, b);
        splitInto(a, m, c, depth + 1);
        splitInto(m, b, c, depth + 1);
    } else if (longest == bc) {
        const SDL_Vertex m = gridMid(b, c);
        splitInto(a, b, m, depth + 1);
        splitInto(a, m, c, depth + 1);
    } else {
        const SDL_Vertex m = gridMid(c, a);
        splitInto(a, b, m, depth + 1);
        splitInto(m, b, c, depth + 1);
    }
}

void TurnedQuads::forget(SDL_Texture* texture) {
    for (Slot& s : slots_)
        if (s.texture == texture) {
            s.texture = nullptr;
            s.lastFrame = 0;
            s.run.clear();
        }
}

void TurnedQuads::clear() {
    for (Slot& s : slots_) {
        if (s.result) SDL_DestroyTexture(s.result);
        s = Slot{};
    }
    if (target_) SDL_DestroyTexture(target_);
    target_ = nullptr;
}

}  // namespace hd
