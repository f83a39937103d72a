#include "engine/backend/sdl/SdlDamageReplay.h"

#include <SDL.h>

namespace hd {

void SdlDamageReplay::clipTo(const PixelRect& r, bool covered) {
    const SDL_Rect clip{r.x, r.y, r.width, r.height};
    SDL_RenderSetClipRect(renderer_, &clip);
    if (covered) return;  // the first draw paints every pixel of it
    // SDL_RenderClear would ignore the clip and wipe the whole picture.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderFillRect(renderer_, &clip);
}

void SdlDamageReplay::unclip() { SDL_RenderSetClipRect(renderer_, nullptr); }

}  // namespace hd
