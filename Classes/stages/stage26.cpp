#include "stages/stage26.h"

using namespace hd;

// Course still to be laid out.
bool stage26::init() {
    if (!CoreLevel::init()) return false;
    return true;
}
