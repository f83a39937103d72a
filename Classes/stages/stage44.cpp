#include "stages/stage44.h"

using namespace hd;

// Course still to be laid out.
bool stage44::init() {
    if (!CoreLevel::init()) return false;
    return true;
}
