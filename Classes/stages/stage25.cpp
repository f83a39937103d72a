#include "stages/stage25.h"

using namespace hd;

// Course still to be laid out.
bool stage25::init() {
    if (!CoreLevel::init()) return false;
    return true;
}
