#include "stages/stage12.h"

using namespace hd;

// Course still to be laid out.
bool stage12::init() {
    if (!CoreLevel::init()) return false;
    return true;
}
