#include "stages/stage35.h"

using namespace hd;

// Course still to be laid out.
bool stage35::init() {
    if (!CoreLevel::init()) return false;
    return true;
}
