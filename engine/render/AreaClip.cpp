#include "engine/render/AreaClip.h"

#include <cmath>

namespace hd {

namespace {

// A triangle cut by four edges has at most seven corners.
constexpr int kMaxCorners = 9;

uint8_t mix8(uint8_t a, uint8_t b, float t) {
    return static_cast<uint8_t>(std::lround(static_cast<float>(a) + (static_cast<float>(b) - a) * t));
}

Vertex between(const Vertex& a, const Vertex& b, float t) {
    Vertex v;
    v.x = a.x + (b.x - a.x) * t;
    v.y = a.y + (b.y - a.y) * t;
    v.r = mix8(a.r, b.r, t), v.g = mix8(a.g, b.g, t), v.b = mix8(a.b, b.b, t), v.a = mix8(a.a, b.a, t);
    v.u = a.u + (b.u - a.u) * t;
    v.v = a.v + (b.v - a.v) * t;
    return v;
}

// One edge of the box: keeps the corners on its inner side (Sutherland-Hodgman).
// `side` returns how far inside a vertex is (negative outside).
template <typename Side>
int cutByEdge(const Vertex* in, int n, Vertex* out, Side side) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const Vertex& a = in[i];
        const Vertex& b = in[(i + 1) % n];
        const float da = side(a), db = side(b);
        if (da >= 0) out[m++] = a;
        if ((da >= 0) != (db >= 0)) out[m++] = between(a, b, da / (da - db));
    }
    return m;
}

}  // namespace

void clipTriangles(const ClipBox& box, const Vertex* vertices, const int* indices, std::size_t indexCount,
                   std::vector<Vertex>& outVertices, std::vector<int>& outIndices, int indexBase) {
    for (std::size_t t = 0; t + 2 < indexCount; t += 3) {
        const Vertex& a = vertices[indices[t]];
        const Vertex& b = vertices[indices[t + 1]];
        const Vertex& c = vertices[indices[t + 2]];
        const int first = indexBase + static_cast<int>(outVertices.size());
        if (box.contains(a) && box.contains(b) && box.contains(c)) {
            outVertices.insert(outVertices.end(), {a, b, c});
            outIndices.insert(outIndices.end(), {first, first + 1, first + 2});
            continue;
        }
        Vertex p[kMaxCorners] = {a, b, c}, q[kMaxCorners];
        int n = 3;
        n = cutByEdge(p, n, q, [&](const Vertex& v) { return v.x - box.x0; });
        n = cutByEdge(q, n, p, [&](const Vertex& v) { return box.x1 - v.x; });
        n = cutByEdge(p, n, q, [&](const Vertex& v) { return v.y - box.y0; });
        n = cutByEdge(q, n, p, [&](const Vertex& v) { return box.y1 - v.y; });
        if (n < 3) continue;
        outVertices.insert(outVertices.end(), p, p + n);
        for (int i = 1; i + 1 < n; ++i) outIndices.insert(outIndices.end(), {first, first + i, first + i + 1});
    }
}

}  // namespace hd
