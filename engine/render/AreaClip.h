// Cuts triangles to an upright rectangle, so that what is drawn inside a clipped layer never
// reaches past it, whatever its turn: the corners made on the rectangle's edges take the colour
// and texture coordinates in proportion, so the part kept looks exactly as it did uncut.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/render/Backend.h"

namespace hd {

struct ClipBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool contains(const Vertex& v) const { return v.x >= x0 && v.x <= x1 && v.y >= y0 && v.y <= y1; }
};

// Appends the parts of the triangles (`indices` into `vertices`, three a triangle) inside `box`
// to `outVertices` and `outIndices`, the indices counted from `indexBase` for the first vertex
// appended. A triangle wholly inside is kept as it is, one wholly outside is dropped.
void clipTriangles(const ClipBox& box, const Vertex* vertices, const int* indices, std::size_t indexCount,
                   std::vector<Vertex>& outVertices, std::vector<int>& outIndices, int indexBase);

}  // namespace hd
