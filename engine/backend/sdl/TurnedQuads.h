// Turned pictures drawn with smooth edges on SDL's software renderer, whose triangles snap their
// corners to whole pixels and sample the nearest texel: a turned sprite shows stair steps along
// its outline. A run of turned quads of one draw is drawn kScale times larger into a target
// texture, read back, averaged over kScale x kScale blocks (in premultiplied colour) and blended
// onto the picture with upright blits of the squares it reaches. The outline gets real coverage,
// and tiles that touch show no seam between them, as they are rasterised together.
//
// Each pixel depends on its own samples only, and the corners go to the same sample grid
// wherever the run is cut: a run drawn under a clip (a partial frame, or one of its rectangles
// given only the tiles that reach it) gives the pixels the whole frame gives.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace hd {

class TurnedQuads {
public:
    // Samples a pixel is cut into each way.
    static constexpr int kScale = 4;

    explicit TurnedQuads(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TurnedQuads() { clear(); }
    TurnedQuads(const TurnedQuads&) = delete;
    TurnedQuads& operator=(const TurnedQuads&) = delete;

    // Whether the quad (a, b, c, d, in order round it) is turned: not an upright rectangle.
    static bool turned(const SDL_Vertex* const q[4]);
    // Whether it is too small to gain from smoothing on its own: a particle a few pixels across
    // costs more than it shows. The thin strips of a block join the run of its other tiles.
    static bool tiny(const SDL_Vertex* const q[4]);
    // Whether a quad whose corners are `q` belongs with a run covering `runBox` (x0, y0, x1, y1):
    // it touches it. Tiles of one block do; scattered pieces of one draw make runs of their own.
    static bool touches(const float runBox[4], const SDL_Vertex* const q[4]);

    // Draws the quads (four corners each, in order round it) with `texture` as its
    // blend mode says: plain alpha, or none (an opaque picture, which then blends at its edges).
    // False, having drawn nothing, for any other blend mode or when the renderer has no target
    // textures: the caller draws them as before.
    bool draw(SDL_Texture* texture, const SDL_Vertex* corners, int quadCount);

    void newFrame() { ++frame_; }
    // Forgets the results drawn with one texture (freed or reloaded), or all of them.
    void forget(SDL_Texture* texture);
    void clear();

private:
    // The largest piece done at once, in pixels each way; a larger run is done piece by piece.
    static constexpr int kPiece = 128;
    static constexpr int kSlots = 16;
    // A piece is done in squares of this many pixels, and only those the run reaches: a thin bar
    // lying aslant fills a small part of its box.
    static constexpr int kSquare = 8;

    struct Slot {
        SDL_Texture* result = nullptr;  // kPiece x kPiece, the averaged pixels at its top left
        SDL_Texture* texture = nullptr;
        SDL_BlendMode mode = SDL_BLENDMODE_NONE;
        SDL_Rect area{};  // in viewport pixels
        uint64_t hash = 0;
        uint64_t lastFrame = 0;
        std::vector<SDL_Vertex> run;  // the corners it was drawn from
        std::vector<SDL_Rect> spans;  // the rows of squares the run reaches, from the area's corner
    };

    // Draws the run's part within `area` (viewport pixels) into `slot`'s result.
    bool render(Slot& slot, SDL_Texture* texture, SDL_BlendMode mode, const SDL_Rect& area, uint64_t hash,
                const SDL_Rect& view, const SDL_Rect* clip);
    void splitInto(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int depth);
    // The squares of `area` that a triangle of the run reaches, as spans of squares along rows.
    void findSpans(const SDL_Rect& area, std::vector<SDL_Rect>& spans) const;
    Slot& slotFor(SDL_Texture* texture, SDL_BlendMode mode, const SDL_Rect& area, uint64_t hash, bool& found);

    SDL_Renderer* renderer_;
    SDL_Texture* target_ = nullptr;     // kPiece * kScale each way
    std::vector<SDL_Vertex> run_;       // the run's triangles, as drawn
    std::vector<SDL_Vertex> scaled_;    // the same, on the sample grid of one piece
    std::vector<uint32_t> samples_;     // read back from the target
    std::vector<uint32_t> averaged_;    // one piece's pixels
    Slot slots_[kSlots];
    uint64_t frame_ = 1;
    bool broken_ = false;  // the renderer refused a target or a read: SDL's own drawing from then on
};

}  // namespace hd
