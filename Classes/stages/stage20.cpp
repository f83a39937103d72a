#include "stages/stage20.h"

using namespace hd;

// Course still to be laid out.
bool stage20::init() {
    if (!CoreLevel::init()) return false;
    return true;
}
