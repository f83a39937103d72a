#include "stages/stage42.h"

using namespace hd;

// Course still to be laid out.
bool stage42::init() {
    if (!CoreLevel::init()) return false;
    return true;
}
