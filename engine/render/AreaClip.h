// Cuts quads to an upright rectangle, so that what is drawn inside a clipped layer never
// reaches past it: an upright quad is trimmed, its texture coordinates in proportion, so the
// part kept looks exactly as it did uncut.
#pragma once

#include "engine/render/Backend.h"

namespace hd {

struct ClipBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// What is left of `q` inside `box`, in place; false when nothing is. A turned quad that
// crosses the box's edge is not drawn: cut, it would be no quad. (What the game keeps to the
// design screen turns well inside it.)
bool cutQuad(const ClipBox& box, Quad& q);

}  // namespace hd
