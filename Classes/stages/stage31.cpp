#include "stages/stage31.h"

using namespace hd;

// Course still to be laid out.
bool stage31::init() {
    if (!CoreLevel::init()) return false;
    return true;
}
