#include "engine/backend/sdl/SdlGeometry.h"

#include <algorithm>
#include <cmath>

namespace hd {
namespace {

constexpr float kMaxSide = 256;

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

}  // namespace

void renderGeometrySplit(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                         const int* indices, int indexCount, std::vector<SDL_Vertex>& scratch) {
    scratch.clear();
    for (int i = 0; i + 2 < indexCount; i += 3)
        emit(vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]], scratch, 0);
    if (!scratch.empty())
        SDL_RenderGeometry(renderer, texture, scratch.data(), static_cast<int>(scratch.size()), nullptr, 0);
}

}  // namespace hd
