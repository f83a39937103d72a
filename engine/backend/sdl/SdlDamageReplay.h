// A partial frame on an SDL renderer, which clips to one rectangle at a time.
#pragma once

#include "engine/render/DamageReplay.h"

struct SDL_Renderer;

namespace hd {

class SdlDamageReplay : public DamageReplay {
public:
    // Clip rectangles count from the renderer's viewport.
    void begin(SDL_Renderer* renderer, const PixelRect* rects, std::size_t count, bool covered) {
        renderer_ = renderer;
        DamageReplay::begin(rects, count, covered);
    }

protected:
    void clipTo(const PixelRect& r, bool covered) override;
    void unclip() override;

private:
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace hd
