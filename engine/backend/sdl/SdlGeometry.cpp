/*
 * Turns textured quads into SDL draw calls, picking the cheapest route that keeps the picture and
 * the drawing order. renderQuadsOrGeometry walks the quads in order: turned ones gather into runs
 * for TurnedQuads, upright ones of one colour are tried as blits, quarter-turned images become
 * fans, and the rest go to renderGeometrySplit as triangles. Both triangle routes pass through
 * emit, which halves large triangles into the caller's scratch vector. blendFor and drawsNothing
 * make their choices from the blend mode, the quads' alpha and the shared g_shortcuts.
 */
#include "engine/backend/sdl/SdlGeometry.h"

#include <algorithm>
#include <cmath>

#include "engine/backend/sdl/StretchCache.h"
#include "engine/backend/sdl/TurnedQuads.h"

namespace hd {
namespace {

// Limit on a triangle's longest side, in position units. emit compares squared lengths, so the
// test is against 256 * 256 = 65536 and needs no square root.
constexpr float kMaxSide = 256;

// The sums are done in int, so two bytes cannot overflow, and the added 1 rounds halves up: 0 and
// 255 give 128.
SDL_Vertex mid(const SDL_Vertex& a, const SDL_Vertex& b) {
    auto avg = [](Uint8 x, Uint8 y) { return static_cast<Uint8>((x + y + 1) / 2); };
    return {{(a.position.x + b.position.x) / 2, (a.position.y + b.position.y) / 2},
            {avg(a.color.r, b.color.r), avg(a.color.g, b.color.g), avg(a.color.b, b.color.b), avg(a.color.a, b.color.a)},
            {(a.tex_coord.x + b.tex_coord.x) / 2, (a.tex_coord.y + b.tex_coord.y) / 2}};
}

float side2(const SDL_Vertex& a, const SDL_Vertex& b) {
    float dx = a.position.x - b.position.x, dy = a.position.y - b.position.y;
    return dx * dx + dy * dy;
}

// Appends whole triangles, three vertices each, cutting at the middle of the longest side until it
// fits. A 960x640 half-quad has a squared hypotenuse of 921600 + 409600 = 1331200, well over
// 65536, so it is cut. The depth stop caps one input at 4096 triangles, and a longest side that is
// infinite or NaN is passed on uncut, since halving would never bring it under the limit.
void emit(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, std::vector<SDL_Vertex>& out, int depth) {
    float ab = side2(a, b), bc = side2(b, c), ca = side2(c, a);
    float longest = std::max({ab, bc, ca});
    if (depth >= 12 || longest <= kMaxSide * kMaxSide || !std::isfinite(longest)) {
        out.push_back(a);
        out.push_back(b);
        out.push_back(c);
        return;
    }
    // Halve the longest side.
    if (longest == ab) {
        // Exact comparison works here because longest is a copy of one of the three lengths. Each
        // half replaces one end of the cut side with m, in place, so the corner order round the
        // triangle is kept.
        SDL_Vertex m = mid(a, b);
        emit(a, m, c, out, depth + 1);
        emit(m, b, c, out, depth + 1);
    } else if (longest == bc) {
        SDL_Vertex m = mid(b, c);
        emit(a, b, m, out, depth + 1);
        emit(a, m, c, out, depth + 1);
    } else {
        SDL_Vertex m = mid(c, a);
        emit(a, b, m, out, depth + 1);
        emit(m, b, c, out, depth + 1);
    }
}

bool sameColour(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The quad drawn as a blit, if it is an upright rectangle of one colour.
bool blitQuad(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* q[4], StretchCache* cache,
              const SDL_Rect* view, bool cover) {
    // Each false return comes before anything is drawn, so the caller can still send the quad down
    // another route; true means it is on the target.
    if (!texture) return false;
    // A blit has one colour and alpha modulation for the whole copy, so corners that differ need
    // triangles.
    for (int i = 1; i < 4; ++i)
        if (!sameColour(q[0]->color, q[i]->color)) return false;
    float x0 = q[0]->position.x, y0 = q[0]->position.y, x1 = x0, y1 = y0;
    float u0 = q[0]->tex_coord.x, v0 = q[0]->tex_coord.y, u1 = u0, v1 = v0;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, q[i]->position.x), x1 = std::max(x1, q[i]->position.x);
        y0 = std::min(y0, q[i]->position.y), y1 = std::max(y1, q[i]->position.y);
    }
    // Upright: every corner sits on the box's corners, and u follows x and v follows y.
    const SDL_Vertex* atMin = nullptr;
    for (int i = 0; i < 4; ++i) {
        float x = q[i]->position.x, y = q[i]->position.y;
        if ((x != x0 && x != x1) || (y != y0 && y != y1)) return false;
        if (x == x0 && y == y0) atMin = q[i];
    }
    // atMin stays null when no corner sits at the box's top left, as with repeated corners; its
    // texture coordinates are the reference for the next loop.
    if (!atMin || x1 - x0 < 0.5f || y1 - y0 < 0.5f) return false;
    u0 = atMin->tex_coord.x, v0 = atMin->tex_coord.y;
    bool uOk = true, vOk = true;
    for (int i = 0; i < 4; ++i) {
        const SDL_Vertex* p = q[i];
        bool atX0 = p->position.x == x0, atY0 = p->position.y == y0;
        // Both directions are tested: u must equal u0 on the left side and differ from it on the
        // right. A quarter-turned image fails because its u changes down the left side, and an
        // image with the same u everywhere fails too.
        if (atX0 != (p->tex_coord.x == u0)) uOk = false;
        if (atY0 != (p->tex_coord.y == v0)) vOk = false;
        if (!atX0) u1 = p->tex_coord.x;
        if (!atY0) v1 = p->tex_coord.y;
    }
    if (!uOk || !vOk) return false;
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    int flip = SDL_FLIP_NONE;
    // The source rectangle needs a positive size, so a mirrored range is swapped and remembered as
    // a flip: u from 0.75 to 0.25 becomes 0.25 to 0.75, flipped. On a texture 64 wide that gives x
    // 16 and width 32.
    if (u1 < u0) std::swap(u0, u1), flip |= SDL_FLIP_HORIZONTAL;
    if (v1 < v0) std::swap(v0, v1), flip |= SDL_FLIP_VERTICAL;
    SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
                 static_cast<int>(std::lround((u1 - u0) * tw)), static_cast<int>(std::lround((v1 - v0) * th))};
    if (src.w <= 0 || src.h <= 0) return false;
    // The blitter cuts its rectangle's corner and size to whole pixels separately, which can
    // leave a one-pixel gap between quads that meet at a fractional edge (a stretched tile row):
    // both edges are rounded here, so neighbours share theirs as the triangle path does.
    const float left = std::round(x0), right = std::round(x1), up = std::round(y0), down = std::round(y1);
    // Edges can round together even after the half-pixel test: 10.6 and 11.4 both become 11,
    // leaving no width to blit.
    if (right <= left || down <= up) return false;
    SDL_FRect dst{left, up, right - left, down - up};
    const SDL_Color c = q[0]->color;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    const bool stretched = src.w != int(right - left) || src.h != int(down - up);
    const bool tinted = c.r != 255 || c.g != 255 || c.b != 255;
    if (cover && cache && stretched && !tinted && c.a == 255 && SDL_GetTextureBlendMode(texture, &mode) == 0 &&
        mode == SDL_BLENDMODE_NONE) {
        // Null until the picture has been drawn the same way for two frames running, in which case
        // the code falls through to the ordinary blit. The copy is already cut, stretched and
        // flipped, so it is drawn whole.
        if (SDL_Texture* copy = cache->findCover(texture, src, int(right - left), int(down - up), flip, view)) {
            SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_NONE);
            SDL_RenderCopyF(renderer, copy, nullptr, &dst);
            return true;
        }
    }
    if (cache && (stretched || tinted) && SDL_GetTextureBlendMode(texture, &mode) == 0 && mode != SDL_BLENDMODE_NONE) {
        if (SDL_Texture* copy = cache->find(texture, src, int(right - left), int(down - up), c, flip, view)) {
            SDL_SetTextureBlendMode(copy, mode);
            // The tint is already in the copy, but alpha is applied at each draw, as the copy
            // keeps the image's own alpha and the modulation left by an earlier draw.
            SDL_SetTextureAlphaMod(copy, c.a);
            SDL_RenderCopyF(renderer, copy, nullptr, &dst);
            return true;
        }
    }
    SDL_SetTextureColorMod(texture, q[0]->color.r, q[0]->color.g, q[0]->color.b);
    SDL_SetTextureAlphaMod(texture, q[0]->color.a);
    SDL_RenderCopyExF(renderer, texture, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    // Modulation belongs to the texture, not to the draw, so it is put back or the next draw of
    // this texture would inherit the tint and fade.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    return true;
}

// An upright quad whose image is turned a quarter (u runs down the screen, v across): SDL 2.26's
// software renderer takes such a pair of triangles for a plain rectangle copy and draws the image
// mirrored instead of turned (a bar laid flat at 90 degrees showed its tiles crosswise).
bool quarterTurned(const SDL_Vertex* q[4]) {
    // Example: corner 0 at (0,0) with uv (0,1), corner 1 at (32,0) with uv (0,0), corner 3 at
    // (0,32) with uv (1,1). Going right changes v and going down changes u, so both sides pass.
    for (int i = 1; i < 4; ++i) {
        bool sameX = q[i]->position.x == q[0]->position.x, sameY = q[i]->position.y == q[0]->position.y;
        if (sameX == sameY) continue;  // the opposite corner, or a repeated one
        // Along a side, only the coordinate that follows the other screen axis may change.
        if (sameX && q[i]->tex_coord.x == q[0]->tex_coord.x) return false;
        if (sameY && q[i]->tex_coord.y == q[0]->tex_coord.y) return false;
    }
    float x0 = q[0]->position.x, x1 = x0, y0 = q[0]->position.y, y1 = y0;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, q[i]->position.x), x1 = std::max(x1, q[i]->position.x);
        y0 = std::min(y0, q[i]->position.y), y1 = std::max(y1, q[i]->position.y);
    }
    for (int i = 0; i < 4; ++i) {
        float x = q[i]->position.x, y = q[i]->position.y;
        if ((x != x0 && x != x1) || (y != y0 && y != y1)) return false;
    }
    return x1 > x0 && y1 > y0;
}

// The quad as four triangles around its centre, which SDL cannot take for a rectangle.
void drawAsFan(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* q[4], std::vector<SDL_Vertex>& scratch) {
    scratch.clear();
    // Corners 0 and 2 are opposite, so their midpoint is the rectangle's centre, in position and
    // in texture.
    const SDL_Vertex centre = mid(*q[0], *q[2]);
    for (int i = 0; i < 4; ++i) emit(*q[i], *q[(i + 1) % 4], centre, scratch, 0);
    SDL_RenderGeometry(renderer, texture, scratch.data(), static_cast<int>(scratch.size()), nullptr, 0);
}

}  // namespace

SDL_BlendMode toSdl(BlendMode b) {
    switch (b) {
        case BlendMode::Alpha: return SDL_BLENDMODE_BLEND;
        case BlendMode::Additive: return SDL_BLENDMODE_ADD;
        case BlendMode::Multiply: return SDL_BLENDMODE_MUL;
        case BlendMode::Opaque: return SDL_BLENDMODE_NONE;
    }
    return SDL_BLENDMODE_BLEND;
}

namespace {
DrawShortcuts g_shortcuts;
}  // namespace

void setDrawShortcuts(DrawShortcuts shortcuts) { g_shortcuts = shortcuts; }
DrawShortcuts drawShortcuts() { return g_shortcuts; }

SDL_BlendMode blendFor(BlendMode asked, bool opaqueTexture, const Quad* quads, std::size_t count) {
    if (asked != BlendMode::Alpha || !opaqueTexture || !g_shortcuts.opaqueWithoutBlend) return toSdl(asked);
    // One faded quad keeps blending for the whole call, as the mode covers all its quads.
    for (std::size_t i = 0; i < count; ++i)
        if (quads[i].a != 255) return toSdl(asked);
    return SDL_BLENDMODE_NONE;
}

// Multiply is left out because its source colour still counts at zero alpha, and Opaque because it
// writes pixels whatever their alpha. An empty list counts as drawing nothing.
bool drawsNothing(BlendMode blend, const Quad* quads, std::size_t count) {
    if (!g_shortcuts.opaqueWithoutBlend || (blend != BlendMode::Alpha && blend != BlendMode::Additive)) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (quads[i].a != 0) return false;
    return true;
}

void toSdlCorners(const Quad& q, SDL_Vertex out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = SDL_Vertex{{q.corners[i].x, q.corners[i].y}, {q.r, q.g, q.b, q.a}, {q.u(i), q.v(i)}};
}

void renderQuadsOrGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* corners, int quadCount,
                           std::vector<SDL_Vertex>& scratch, StretchCache* cache, const SDL_Rect* view,
                           bool firstIsCover, TurnedQuads* turned) {
    int pendingFrom = 0;  // first quad not drawn yet
    // Draws the quads left for triangles. It runs before each later quad is handled, since a blit
    // draws at once and would otherwise land beneath an earlier quad.
    auto drawPending = [&](int upTo) {
        if (upTo > pendingFrom)
            renderGeometrySplit(renderer, texture, corners + 4 * pendingFrom, upTo - pendingFrom, scratch);
        pendingFrom = upTo;
    };
    // Consecutive turned quads that touch, [runFrom, runTo), drawn smooth together.
    int runFrom = 0, runTo = 0;
    // Left, top, right and bottom of the current run, used to test whether the next quad touches
    // it.
    float runBox[4] = {0, 0, 0, 0};
    auto drawRun = [&] {
        // When the smooth drawing declines the run, its quads are drawn as plain triangles
        // instead, so they are not lost.
        if (runTo > runFrom && !turned->draw(texture, corners + 4 * runFrom, runTo - runFrom))
            renderGeometrySplit(renderer, texture, corners + 4 * runFrom, runTo - runFrom, scratch);
        runFrom = runTo = 0;
    };
    for (int i = 0; i < quadCount; ++i) {
        const SDL_Vertex* c = corners + 4 * i;
        const SDL_Vertex* q[4] = {&c[0], &c[1], &c[2], &c[3]};
        // A tiny turned quad may continue a run that it touches, but cannot start one.
        const bool joins = turned && runTo == i && runTo > runFrom && TurnedQuads::turned(q) &&
                           TurnedQuads::touches(runBox, q);
        if (joins || (turned && texture && TurnedQuads::turned(q) && !TurnedQuads::tiny(q))) {
            if (!joins) {
                // Earlier work is flushed first to keep the order. The box then starts at this
                // quad's first corner; left at zeros, it would stretch to the origin and seem to
                // touch unrelated quads.
                drawRun();
                drawPending(i);
                runFrom = i;
                runBox[0] = runBox[2] = q[0]->position.x;
                runBox[1] = runBox[3] = q[0]->position.y;
            }
            for (const SDL_Vertex* v : q) {
                runBox[0] = std::min(runBox[0], v->position.x), runBox[2] = std::max(runBox[2], v->position.x);
                runBox[1] = std::min(runBox[1], v->position.y), runBox[3] = std::max(runBox[3], v->position.y);
            }
            // Moving pendingFrom along with the run keeps drawPending from drawing these quads a
            // second time.
            runTo = pendingFrom = i + 1;
            continue;
        }
        drawRun();
        drawPending(i);
        if (blitQuad(renderer, texture, q, cache, view, firstIsCover && i == 0)) {
            // When neither branch takes the quad, pendingFrom stays at i and the next flush draws
            // it as triangles.
            pendingFrom = i + 1;
        } else if (texture && quarterTurned(q)) {
            drawAsFan(renderer, texture, q, scratch);
            pendingFrom = i + 1;
        }
    }
    drawRun();
    drawPending(quadCount);
}

void renderGeometrySplit(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* corners, int quadCount,
                         std::vector<SDL_Vertex>& scratch) {
    scratch.clear();
    for (int i = 0; i < quadCount; ++i) {
        const SDL_Vertex* q = corners + 4 * i;
        // Both triangles share the diagonal from corner 0 to corner 2, so together they cover the
        // quad.
        emit(q[0], q[1], q[2], scratch, 0);
        emit(q[0], q[2], q[3], scratch, 0);
    }
    if (!scratch.empty())
        SDL_RenderGeometry(renderer, texture, scratch.data(), static_cast<int>(scratch.size()), nullptr, 0);
}

}  // namespace hd
