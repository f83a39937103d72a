#include "stages/stage43.h"

using namespace hd;

// Course still to be laid out.
bool stage43::init() {
    if (!CoreLevel::init()) return false;
    return true;
}
