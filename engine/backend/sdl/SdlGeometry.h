// SDL_RenderGeometry with large triangles cut into small ones first: SDL 2.26's software
// rasteriser crashes on triangles of about a screen's size (seen with a 960x640 quad).
#pragma once

#include <SDL.h>

#include <vector>

#include "engine/render/Backend.h"

namespace hd {

SDL_BlendMode toSdl(BlendMode b);

// Draws the indexed triangles, halving any whose bounding box is wider or taller than a limit.
// scratch is reused between calls so drawing allocates nothing once warmed up.
void renderGeometrySplit(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                         const int* indices, int indexCount, std::vector<SDL_Vertex>& scratch);

// The same, but quads that are upright rectangles of one colour go through SDL's blitter, which
// is many times faster than its triangle rasteriser in software; everything else as above.
// Drawing order is kept.
void renderQuadsOrGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                           const int* indices, int indexCount, std::vector<SDL_Vertex>& scratch);

}  // namespace hd
