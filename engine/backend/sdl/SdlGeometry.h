// SDL_RenderGeometry with large triangles cut into small ones first: SDL 2.26's software
// rasteriser crashes on triangles of about a screen's size (seen with a 960x640 quad).
#pragma once

#include <SDL.h>

#include <vector>

#include "engine/render/Backend.h"

namespace hd {

SDL_BlendMode toSdl(BlendMode b);

// The blend mode to draw with: an opaque texture drawn with plain alpha at full opacity covers
// what lies below exactly, so it is copied without blending, which SDL does many times faster.
// A fade (any quad's alpha below 255) or another blend mode keeps the mode asked for; a tint
// needs no blending, as SDL's colour modulation works without it.
SDL_BlendMode blendFor(BlendMode asked, bool opaqueTexture, const Quad* quads, std::size_t count);

// True when the quads leave every pixel as it was: all of them fully transparent,
// blended by alpha or added (a hidden result panel, a faded-out cloud). SDL's software blitter
// would still walk every pixel, through its slowest loop.
bool drawsNothing(BlendMode blend, const Quad* quads, std::size_t count);

// The two shortcuts of image drawing, both on by default; tests turn them off to compare
// pictures. blitterFormat: images are decoded as ARGB8888 rather than RGBA32. opaqueWithoutBlend:
// images are checked for transparent pixels and opaque ones drawn without blending (in the
// software renderer, kept in its window's format), and draws that change nothing are skipped.
struct DrawShortcuts {
    bool blitterFormat = true;
    bool opaqueWithoutBlend = true;
};
void setDrawShortcuts(DrawShortcuts shortcuts);
DrawShortcuts drawShortcuts();

// The four corners of a quad as SDL draws them, in the quad's order round it.
void toSdlCorners(const Quad& q, SDL_Vertex out[4]);

// Draws quads (four corners each, in order round it) as two triangles each, halving any
// triangle whose bounding box is wider or taller than a limit. scratch is reused between calls
// so drawing allocates nothing once warmed up.
void renderGeometrySplit(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* corners, int quadCount,
                         std::vector<SDL_Vertex>& scratch);

// The same, but quads that are upright rectangles of one colour go through SDL's blitter, which
// is many times faster than its triangle rasteriser in software; everything else as above.
// Drawing order is kept. With a cache, blended pieces drawn stretched or tinted come from copies
// at the size and colour drawn (`view`: the viewport to keep, null for the whole window), and
// with `firstIsCover` the first quad, the frame's opaque full-screen picture, from a copy at
// the size drawn when it is stretched (a clip through the copy cuts it exactly). With `turned`,
// runs of turned quads that touch (a turned sprite, the tiles of a turned block) are drawn with
// smooth edges, SDL's software triangles having hard ones.
void renderQuadsOrGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* corners, int quadCount,
                           std::vector<SDL_Vertex>& scratch,
                           class StretchCache* cache = nullptr, const SDL_Rect* view = nullptr,
                           bool firstIsCover = false, class TurnedQuads* turned = nullptr);

}  // namespace hd
