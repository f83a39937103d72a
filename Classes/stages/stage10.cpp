#include "stages/stage10.h"

using namespace hd;

// Course still to be laid out.
bool stage10::init() {
    if (!CoreLevel::init()) return false;
    return true;
}
