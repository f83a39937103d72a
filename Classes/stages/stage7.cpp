#include "stages/stage7.h"

using namespace hd;

// Course still to be laid out.
bool stage7::init() {
    if (!CoreLevel::init()) return false;
    return true;
}
