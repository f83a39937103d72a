#include "stages/stage23.h"

using namespace hd;

// Course still to be laid out.
bool stage23::init() {
    if (!CoreLevel::init()) return false;
    return true;
}
