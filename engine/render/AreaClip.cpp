#include "engine/render/AreaClip.h"

#include <algorithm>

namespace hd {

namespace {

// Trims the span [a, b] (either order) to [lo, hi], and the texture coordinates ta at a and tb
// at b with it. False when nothing of it is left.
bool trim(float& a, float& b, float& ta, float& tb, float lo, float hi) {
    const float na = std::clamp(a, lo, hi), nb = std::clamp(b, lo, hi);
    if (a == b) return a >= lo && a <= hi;
    if (na == nb) return false;
    const float nta = ta + (tb - ta) * (na - a) / (b - a);
    const float ntb = ta + (tb - ta) * (nb - a) / (b - a);
    a = na, b = nb, ta = nta, tb = ntb;
    return true;
}

}  // namespace

bool cutQuad(const ClipBox& box, Quad& q) {
    float minX = q.corners[0].x, maxX = minX, minY = q.corners[0].y, maxY = minY;
    for (const Quad::Corner& c : q.corners) {
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    if (minX >= box.x0 && maxX <= box.x1 && minY >= box.y0 && maxY <= box.y1) return true;
    if (maxX <= box.x0 || minX >= box.x1 || maxY <= box.y0 || minY >= box.y1) return false;
    Quad::Corner* c = q.corners;
    // Corners 0 to 1 run along u, 1 to 2 along v (see Quad::u and Quad::v).
    if (c[0].y == c[1].y && c[1].x == c[2].x && c[2].y == c[3].y && c[3].x == c[0].x) {
        float xa = c[0].x, xb = c[1].x, ya = c[1].y, yb = c[2].y;
        if (!trim(xa, xb, q.u0, q.u1, box.x0, box.x1) || !trim(ya, yb, q.v1, q.v0, box.y0, box.y1)) return false;
        c[0] = {xa, ya}, c[1] = {xb, ya}, c[2] = {xb, yb}, c[3] = {xa, yb};
        return true;
    }
    // Upright but a quarter turned: u runs down or up the screen, v across.
    if (c[0].x == c[1].x && c[1].y == c[2].y && c[2].x == c[3].x && c[3].y == c[0].y) {
        float ya = c[0].y, yb = c[1].y, xa = c[1].x, xb = c[2].x;
        if (!trim(ya, yb, q.u0, q.u1, box.y0, box.y1) || !trim(xa, xb, q.v1, q.v0, box.x0, box.x1)) return false;
        c[0] = {xa, ya}, c[1] = {xa, yb}, c[2] = {xb, yb}, c[3] = {xb, ya};
        return true;
    }
    return false;
}

}  // namespace hd
