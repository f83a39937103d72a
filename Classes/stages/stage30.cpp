#include "stages/stage30.h"

using namespace hd;

// Course still to be laid out.
bool stage30::init() {
    if (!CoreLevel::init()) return false;
    return true;
}
