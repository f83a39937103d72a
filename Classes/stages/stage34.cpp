#include "stages/stage34.h"

using namespace hd;

// Course still to be laid out.
bool stage34::init() {
    if (!CoreLevel::init()) return false;
    return true;
}
