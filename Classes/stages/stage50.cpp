#include "stages/stage50.h"

using namespace hd;

// Course still to be laid out.
bool stage50::init() {
    if (!CoreLevel::init()) return false;
    return true;
}
